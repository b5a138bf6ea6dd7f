#pragma once

#include <string>
#include <string_view>

namespace quillmere::shell {

/// The secret that the page sends with every command. Made fresh at every start from the system's
/// random source, handed only to top-level documents of the app's own origin, and compared in
/// constant time so that a guess learns nothing from how long the refusal took.
class InvokeKey {
public:
    /// A new random key: 32 bytes as 64 lower-case hex digits. Throws when no randomness is available.
    static InvokeKey generate();
    /// A key with a known text, for tests.
    static InvokeKey from_text(std::string text) { return InvokeKey(std::move(text)); }

    /// Whether the candidate is this key; the time taken does not depend on where they differ.
    bool matches(std::string_view candidate) const noexcept;
    const std::string& text() const noexcept { return text_; }

private:
    explicit InvokeKey(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace quillmere::shell
