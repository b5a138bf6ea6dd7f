#pragma once

#include <cstdint>
#include <span>

namespace quillmere {

/// RGBA pixels (red, green, blue, alpha; rows top to bottom, no padding) with their size.
struct RgbaImage {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// The default window icon: 32 x 32, 4,096 bytes, a constant referred to in place.
RgbaImage default_window_icon() noexcept;

}  // namespace quillmere
