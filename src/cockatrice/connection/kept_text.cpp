#include "cockatrice/connection/kept_text.hpp"

namespace quillmere::cockatrice::connection {

namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::string clip_text(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    if (limit < clipped_mark.size()) return std::string();
    std::size_t cut = limit - clipped_mark.size();
    // A character has at most three continuation bytes; text that is not UTF-8 is cut where it is.
    for (int back = 0; back < 3 && cut > 0 && continuation_byte(text[cut]); ++back) --cut;
    if (continuation_byte(text[cut])) cut = limit - clipped_mark.size();
    std::string clipped;
    clipped.reserve(cut + clipped_mark.size());
    clipped.append(text.substr(0, cut)).append(clipped_mark);
    return clipped;
}

}  // namespace quillmere::cockatrice::connection
