#pragma once

#include <string>
#include <string_view>

namespace quillmere::cockatrice::connection {

/// Overwrites every byte of a string's storage (its whole capacity) with zero and empties it.
void wipe_string(std::string& text) noexcept;

/// A text that holds a password or a password hash: its storage is wiped before it is released,
/// also when it is moved from, so no copy of the secret is left behind in freed memory.
class SecretString {
public:
    SecretString() = default;
    explicit SecretString(std::string_view text);
    explicit SecretString(const char* text) : SecretString(std::string_view(text)) {}
    /// Takes the text over and wipes whatever the source string kept.
    explicit SecretString(std::string&& text) noexcept;
    SecretString(const SecretString& other);
    SecretString(SecretString&& other) noexcept;
    SecretString& operator=(const SecretString& other);
    SecretString& operator=(SecretString&& other) noexcept;
    ~SecretString();

    [[nodiscard]] std::string_view view() const noexcept { return text_; }
    [[nodiscard]] bool empty() const noexcept { return text_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return text_.size(); }
    /// Wipes the text now; the object stays usable and empty.
    void wipe() noexcept { wipe_string(text_); }

    friend bool operator==(const SecretString& a, const SecretString& b) noexcept { return a.text_ == b.text_; }

private:
    std::string text_;
};

}  // namespace quillmere::cockatrice::connection
