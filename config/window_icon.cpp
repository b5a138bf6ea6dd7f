#include "window_icon.hpp"

#include <array>
#include <cstddef>

namespace quillmere {

namespace {

#if __has_include("icons/window_icon_rgba.inc")
constexpr std::uint8_t icon_rgba[] = {
#include "icons/window_icon_rgba.inc"
};
#else
// Stand-in until the drawn icon lands: the dark green square with 19 transparent pixels cut from
// each corner.
constexpr std::array<std::uint8_t, 32 * 32 * 4> placeholder() {
    constexpr int cut[] = {6, 4, 3, 2, 2, 1, 1};  // transparent pixels per row, from a corner
    std::array<std::uint8_t, 32 * 32 * 4> px{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dy = y < 16 ? y : 31 - y;
            const int dx = x < 16 ? x : 31 - x;
            const bool clear = dy < 7 && dx < cut[dy];
            const std::size_t at = static_cast<std::size_t>(y * 32 + x) * 4;
            px[at] = 0x14;
            px[at + 1] = 0x3d;
            px[at + 2] = 0x2b;
            px[at + 3] = clear ? 0 : 0xff;
        }
    return px;
}
constexpr auto icon_rgba = placeholder();
#endif

static_assert(std::size(icon_rgba) == 32 * 32 * 4);

}  // namespace

RgbaImage default_window_icon() noexcept { return {std::span<const std::uint8_t>(icon_rgba), 32, 32}; }

}  // namespace quillmere
