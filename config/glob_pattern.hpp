#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

/// Why a pattern text did not compile, with the byte offset where it went wrong.
struct GlobPatternError {
    std::string pattern;
    std::size_t position;
    std::string_view reason;

    std::string message() const;
};

/// A compiled glob pattern over labels and URLs: "*" matches any run of bytes, "?" one byte,
/// "[abc]", "[a-z]" and "[!a-z]" one byte of (or outside) a set. Any other byte matches itself;
/// a special byte is matched literally by putting it in a set ("[*]").
class GlobPattern {
public:
    /// Compiles a pattern text; an unclosed or empty set is an error.
    static std::expected<GlobPattern, GlobPatternError> compile(std::string_view text);

    /// Whether the whole of `text` matches. Allocation-free.
    bool matches(std::string_view text) const noexcept;

    const std::string& text() const noexcept { return text_; }

private:
    enum class Kind : std::uint8_t { Byte, AnyByte, AnyRun, Set, NegatedSet };
    struct Token {
        Kind kind;
        unsigned char byte;  // Byte
        std::uint32_t first = 0;  // Set/NegatedSet: index of the first range in ranges_
        std::uint32_t count = 0;  // Set/NegatedSet: number of ranges
    };
    struct Range {
        unsigned char low;
        unsigned char high;
    };

    bool token_matches(const Token& token, unsigned char c) const noexcept;

    std::string text_;
    std::vector<Token> tokens_;
    std::vector<Range> ranges_;
    bool literal_ = true;  // no special token: matching is a plain comparison
};

}  // namespace quillmere
