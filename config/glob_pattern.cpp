/*
 * Compiles a glob text into a flat token list plus a shared table of byte ranges, then tests whole
 * strings against it. compile walks the text once: a run of stars becomes one AnyRun token, "?" an
 * AnyByte, a bracket set one Set or NegatedSet token pointing at a slice of ranges_, and any other
 * byte a Byte token. A pattern with no special byte keeps no tokens and matches by plain equality;
 * matches handles stars itself and asks token_matches about single bytes.
 */
#include "config/glob_pattern.hpp"

namespace quillmere {

// The position is a byte offset into the pattern: "ab[c" reports 2, the offset of its unclosed
// "[", while "[z-a]" reports 1, the offset of the reversed range's low byte.
std::string GlobPatternError::message() const {
    return "pattern \"" + pattern + "\" does not compile at byte " + std::to_string(position) + ": " + std::string(reason);
}

std::expected<GlobPattern, GlobPatternError> GlobPattern::compile(std::string_view text) {
    GlobPattern pattern;
    pattern.text_ = text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '*') {
            pattern.literal_ = false;
            // Consecutive stars match what one star matches.
            if (pattern.tokens_.empty() || pattern.tokens_.back().kind != Kind::AnyRun)
                pattern.tokens_.push_back({Kind::AnyRun, 0});
        } else if (c == '?') {
            pattern.literal_ = false;
            pattern.tokens_.push_back({Kind::AnyByte, 0});
        } else if (c == '[') {
            pattern.literal_ = false;
            const std::size_t open = i;
            Token token{Kind::Set, 0, static_cast<std::uint32_t>(pattern.ranges_.size()), 0};
            std::size_t j = i + 1;
            if (j < text.size() && text[j] == '!') {
                token.kind = Kind::NegatedSet;
                ++j;
            }
            // A "]" right after the opening is a member, not the end.
            bool first = true;
            for (;; first = false) {
                if (j >= text.size()) return std::unexpected(GlobPatternError{std::string(text), open, "unclosed set"});
                if (text[j] == ']' && !first) break;
                const auto low = static_cast<unsigned char>(text[j]);
                auto high = low;
                // A "-" makes a range only when a byte other than "]" follows it: in "[a-]" the
                // "-" is a plain member and the "]" closes the set.
                if (j + 2 < text.size() && text[j + 1] == '-' && text[j + 2] != ']') {
                    high = static_cast<unsigned char>(text[j + 2]);
                    if (high < low) return std::unexpected(GlobPatternError{std::string(text), j, "reversed range"});
                    j += 3;
                } else {
                    j += 1;
                }
                pattern.ranges_.push_back({low, high});
                ++token.count;
            }
            pattern.tokens_.push_back(token);
            i = j;  // at the closing "]"
        } else {
            pattern.tokens_.push_back({Kind::Byte, c});
        }
    }
    if (pattern.literal_) pattern.tokens_.clear();
    return pattern;
}

bool GlobPattern::token_matches(const Token& token, unsigned char c) const noexcept {
    switch (token.kind) {
    case Kind::Byte: return c == token.byte;
    case Kind::AnyByte: return true;
    case Kind::Set:
    case Kind::NegatedSet: {
        bool in = false;
        for (std::uint32_t r = token.first; r < token.first + token.count; ++r)
            if (ranges_[r].low <= c && c <= ranges_[r].high) in = true;
        // Negation flips the test: for "[!a-c]" and 'b' the byte is in a range, but the kind is
        // NegatedSet, so the result is false.
        return in == (token.kind == Kind::Set);
    }
    case Kind::AnyRun: return false;
    }
    return false;
}

bool GlobPattern::matches(std::string_view text) const noexcept {
    if (literal_) return text == text_;
    // Greedy matching that backs up to the last star only: linear in practice, never recursive.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t t = 0, p = 0, star = none, star_text = 0;
    // Example, "a*c" on "abc": 'a' matches; the star saves p=2 and star_text=1; 'b' fails against
    // 'c', so p returns to 2 and t to 2; 'c' matches and p ends at 3, the token count.
    while (t < text.size()) {
        if (p < tokens_.size() && tokens_[p].kind == Kind::AnyRun) {
            star = p++;
            star_text = t;
        } else if (p < tokens_.size() && token_matches(tokens_[p], static_cast<unsigned char>(text[t]))) {
            ++p;
            ++t;
        } else if (star != none) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < tokens_.size() && tokens_[p].kind == Kind::AnyRun) ++p;
    // Trailing stars are skipped first, so "ab*" accepts "ab"; any other token left over means the
    // text ran out too early.
    return p == tokens_.size();
}

}  // namespace quillmere
