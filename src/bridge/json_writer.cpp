/*
 * Appends text to JsonWriter's output as a JSON string literal. Runs of bytes that need no change
 * are copied with one append. Every other byte is handled on its own: quotation marks, backslashes
 * and control characters become escapes, valid UTF-8 sequences checked by utf8_sequence pass
 * through, and any remaining byte becomes U+FFFD.
 */
#include "bridge/json_writer.hpp"

#include <cstdint>

namespace quillmere::bridge {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence that starts at text[i] (a byte of 0x80 or above), or 0
// when it is not one: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence(std::string_view text, std::size_t i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    // The bounds check makes a sequence cut off at the end of the text count as invalid.
    const auto continuation = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
    const std::uint8_t lead = byte(i);
    // Leads 0xC0 and 0xC1 fall outside this range because they could only start overlong forms of
    // ASCII; for example, "\xC3\xA9" gives 2.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(i + 1) || !continuation(i + 2)) return 0;
        const std::uint8_t second = byte(i + 1);
        if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
        if (lead == 0xED && second > 0x9F) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
        const std::uint8_t second = byte(i + 1);
        if (lead == 0xF0 && second < 0x90) return 0;  // overlong
        if (lead == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
        return 4;
    }
    // Continuation bytes 0x80 to 0xBF used as leads, and leads 0xF5 to 0xFF, end here as invalid.
    return 0;
}

}  // namespace

void JsonWriter::string(std::string_view text) {
    // Reserves room for the unescaped text plus two quotation marks; escapes may grow the output
    // further.
    out_.reserve(out_.size() + text.size() + 2);
    out_.push_back('"');
    std::size_t run = 0;  // start of the bytes not yet copied
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t n = utf8_sequence(text, i)) {
                i += n;
                continue;
            }
        }
        // Flushes the pending run of unchanged bytes before writing the escape for byte i.
        out_.append(text.substr(run, i - run));
        switch (c) {
        case '"': out_.append("\\\""); break;
        case '\\': out_.append("\\\\"); break;
        case '\b': out_.append("\\b"); break;
        case '\f': out_.append("\\f"); break;
        case '\n': out_.append("\\n"); break;
        case '\r': out_.append("\\r"); break;
        case '\t': out_.append("\\t"); break;
        default:
            if (c < 0x20) {
                constexpr char hex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out_.append(escape, sizeof escape);
            } else {
                // Only one byte is replaced at a time. A truncated "\xE2\x82" therefore gives two
                // U+FFFD: first for the lead byte, then for 0x82, which is invalid as a lead.
                out_.append(replacement);
            }
        }
        // The next run starts just after the byte that was escaped or replaced.
        run = ++i;
    }
    out_.append(text.substr(run));
    out_.push_back('"');
}

std::string json_string(std::string_view text) {
    std::string out;
    JsonWriter(out).string(text);
    return out;
}

}  // namespace quillmere::bridge
