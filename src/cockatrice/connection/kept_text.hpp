#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::cockatrice::connection {

/// What the live room keeps is bounded in bytes as well as in entries: a server chooses every text and
/// list it sends, and a frame may carry 16 MiB. The limits lie far beyond any real room.

/// The longest chat message kept, in bytes; a longer one is clipped and marked.
inline constexpr std::size_t max_chat_message_bytes = 8 * 1024;
/// The most bytes the kept chat holds (see chat_line_bytes); the oldest lines go first.
inline constexpr std::size_t max_chat_bytes = 1024 * 1024;
/// The longest name, country or game description kept, in bytes.
inline constexpr std::size_t max_short_text_bytes = 256;
/// The most users and games a joined room keeps; further entries are not kept.
inline constexpr std::size_t max_room_users = 100'000;
inline constexpr std::size_t max_room_games = 10'000;
/// The most game types kept for one game.
inline constexpr std::size_t max_game_type_ids = 256;

/// The mark that ends a clipped text.
inline constexpr std::string_view clipped_mark = "\xE2\x80\xA6";  // U+2026 HORIZONTAL ELLIPSIS

/// The text when it fits in `limit` bytes; otherwise its beginning, cut where no UTF-8 character is
/// split, followed by the mark, `limit` bytes or fewer in all.
std::string clip_text(std::string_view text, std::size_t limit);

}  // namespace quillmere::cockatrice::connection
