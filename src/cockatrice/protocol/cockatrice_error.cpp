/*
 * Turns a CockatriceError into its display text by visiting the held variant with one overload per
 * alternative. Variants that carry their own text return it unchanged, connect failures format
 * host and port, and Frame and Protobuf add a prefix to their nested error's text().
 */
#include "cockatrice/protocol/cockatrice_error.hpp"

namespace quillmere::cockatrice {

namespace {

// std::visit needs an overload here for every alternative of CockatriceError::Variant, so a new
// variant does not compile until it gets a line.
struct TextOf {
    std::string operator()(const CockatriceError::EmptyHost&) const { return "server host cannot be empty"; }
    std::string operator()(const CockatriceError::ConnectTimeout& e) const {
        return "connection to " + e.host + ":" + std::to_string(e.port) + " timed out";
    }
    // With host "localhost" and port 4747 the text reads "could not connect to localhost:4747. No
    // server is listening ... System error: " followed by the operating system's text.
    std::string operator()(const CockatriceError::ConnectFailed& e) const {
        return "could not connect to " + e.host + ":" + std::to_string(e.port) +
               ". No server is listening at this address; start Servatrice or choose a remote server. "
               "System error: " +
               e.error;
    }
    std::string operator()(const CockatriceError::ClosedBeforeIdentification&) const {
        return "the server closed the connection before identifying itself";
    }
    std::string operator()(const CockatriceError::IdentificationTimeout&) const {
        return "the server did not identify itself within the connection timeout";
    }
    std::string operator()(const CockatriceError::NoSession&) const {
        return "no active server session; connect before logging in";
    }
    std::string operator()(const CockatriceError::SessionClosed&) const {
        return "the server session closed before the request completed";
    }
    // These five return their stored text exactly, with no prefix, so an empty text gives an empty
    // message.
    std::string operator()(const CockatriceError::Login& e) const { return e.text; }
    std::string operator()(const CockatriceError::RoomList& e) const { return e.text; }
    std::string operator()(const CockatriceError::Registration& e) const { return e.text; }
    std::string operator()(const CockatriceError::Activation& e) const { return e.text; }
    std::string operator()(const CockatriceError::RoomAction& e) const { return e.text; }
    std::string operator()(const CockatriceError::WebSocket& e) const { return "WebSocket transport failed: " + e.error; }
    std::string operator()(const CockatriceError::Io& e) const { return "network I/O failed: " + e.error; }
    std::string operator()(const CockatriceError::Frame& e) const { return "invalid Cockatrice frame: " + e.error.text(); }
    // DecodeError::text() already starts with "failed to decode Protobuf message: " and its field
    // path, so both prefixes appear in the result.
    std::string operator()(const CockatriceError::Protobuf& e) const {
        return "invalid Cockatrice protobuf message: " + e.error.text();
    }
    std::string operator()(const CockatriceError::SelfTest& e) const {
        return "the built-in protocol self-test failed: " + e.text;
    }
    std::string operator()(const CockatriceError::UnusableHost& e) const { return e.text; }
};

}  // namespace

std::string CockatriceError::text() const { return std::visit(TextOf{}, value_); }

// Forwards to text(), so command bodies and the member give the same string.
std::string cockatrice_error_text(const CockatriceError& error) { return error.text(); }

}  // namespace quillmere::cockatrice
