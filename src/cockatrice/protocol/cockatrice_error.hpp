#pragma once

// The one error type of the Cockatrice connector. Its display text is the only form in which a
// failure reaches the page.

#include "cockatrice/protocol/codec.hpp"
#include "cockatrice/protocol/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace quillmere::cockatrice {

class CockatriceError {
public:
    // The variants, in their fixed order (index() gives the number).
    struct EmptyHost {};
    struct ConnectTimeout {
        std::string host;
        std::uint16_t port = 0;
    };
    struct ConnectFailed {
        std::string host;
        std::uint16_t port = 0;
        std::string error;  // the operating system's text
    };
    struct ClosedBeforeIdentification {};
    struct IdentificationTimeout {};
    struct NoSession {};
    struct SessionClosed {};
    struct Login {
        std::string text;
    };
    struct RoomList {
        std::string text;
    };
    struct Registration {
        std::string text;
    };
    struct Activation {
        std::string text;
    };
    struct RoomAction {
        std::string text;
    };
    struct WebSocket {
        std::string error;  // the WebSocket client's text
    };
    struct Io {
        std::string error;  // the I/O error's text
    };
    struct Frame {
        FrameError error;
    };
    struct Protobuf {
        DecodeError error;
    };
    struct SelfTest {
        std::string text;
    };
    /// A host that is not one host name or address written alone; the text says what to type instead.
    struct UnusableHost {
        std::string text;
    };

    using Variant = std::variant<EmptyHost, ConnectTimeout, ConnectFailed, ClosedBeforeIdentification, IdentificationTimeout,
                                 NoSession, SessionClosed, Login, RoomList, Registration, Activation, RoomAction, WebSocket, Io,
                                 Frame, Protobuf, SelfTest, UnusableHost>;

    /// Any variant converts implicitly: `return std::unexpected(CockatriceError::NoSession{});`.
    template <class V>
    requires std::is_constructible_v<Variant, V&&> &&
        (!std::is_same_v<std::remove_cvref_t<V>, CockatriceError>)CockatriceError(V&& variant)
        : value_(std::forward<V>(variant)) {}

    [[nodiscard]] std::size_t index() const noexcept { return value_.index(); }
    template <class V>
    [[nodiscard]] bool is() const noexcept {
        return std::holds_alternative<V>(value_);
    }
    template <class V>
    [[nodiscard]] const V* get_if() const noexcept {
        return std::get_if<V>(&value_);
    }
    [[nodiscard]] const Variant& value() const noexcept { return value_; }

    /// The display text (see cockatrice_error_text).
    [[nodiscard]] std::string text() const;

private:
    Variant value_;
};

/// The display text of an error; command bodies return exactly this text as their failure.
std::string cockatrice_error_text(const CockatriceError& error);

}  // namespace quillmere::cockatrice
