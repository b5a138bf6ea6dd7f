#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace quillmere::bridge {

/// Appends compact JSON to a growing text. Records write their keys as literal pieces in their
/// fixed order; this class writes the values.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) noexcept : out_(out) {}

    /// Appends bytes that are already JSON (punctuation and quoted keys).
    void raw(std::string_view piece) { out_.append(piece); }
    /// A JSON string: the quotation mark, the backslash and control characters are escaped, every
    /// other character is written unchanged in UTF-8. A byte that does not belong to a valid UTF-8
    /// sequence is written as U+FFFD, so the answer is always valid JSON text.
    void string(std::string_view text);
    void boolean(bool value) { out_.append(value ? "true" : "false"); }
    void null() { out_.append("null"); }
    /// An integer in decimal, with a minus sign when negative, never in exponent form.
    template <std::integral T>
    requires(!std::same_as<T, bool>) void number(T value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
    }

private:
    std::string& out_;
};

/// The text as a JSON string, with the escaping of JsonWriter::string.
std::string json_string(std::string_view text);

}  // namespace quillmere::bridge
