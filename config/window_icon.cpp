/*
 * Hands out the default window icon as a view of a compiled-in 32 by 32 RGBA table, without
 * copying.
 */
#include "config/window_icon.hpp"

#include <iterator>

namespace quillmere {

namespace {

constexpr std::uint8_t icon_rgba[] = {
#include "icons/window_icon_rgba.inc"
};
static_assert(std::size(icon_rgba) == 32 * 32 * 4);

}  // namespace

RgbaImage default_window_icon() noexcept { return {std::span<const std::uint8_t>(icon_rgba), 32, 32}; }

}  // namespace quillmere
