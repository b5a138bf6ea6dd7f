#pragma once

// What one captured frame of the window shows, told from its pixels alone. Shared by the window test
// and the start-up frames benchmark.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace quillmere::window_test {

/// A frame as 8-bit RGB, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

enum class FrameKind : std::uint8_t {
    light,  // much of it light grey or white: the toolkit's own window colour, never the page's
    blank,  // one colour only, nothing drawn on it
    bare,  // the boot splash's heading without its picture yet
    splash,  // the boot splash whole: its heading across the middle of the left half, the table's
             // green picture across most of the right half
    screen,  // anything else: the application's first screen and what follows
};

inline const char* kind_name(FrameKind kind) {
    switch (kind) {
    case FrameKind::light: return "light";
    case FrameKind::blank: return "blank";
    case FrameKind::bare: return "bare";
    case FrameKind::splash: return "splash";
    case FrameKind::screen: return "screen";
    }
    return "?";
}

struct FrameReport {
    FrameKind kind = FrameKind::screen;
    std::array<int, 3> colour{};  // the most frequent colour
    double light_share = 0;  // of light grey or white pixels
    double ink_share = 0;  // of the splash heading's ink in its band
    double picture_share = 0;  // of the table picture's green in the right half
};

/// The page's own colour (#0a100e), under the splash.
inline constexpr std::array<int, 3> page_colour{0x0a, 0x10, 0x0e};
/// The window's configured background (#080b0f): what it shows before the page paints.
inline constexpr std::array<int, 3> window_colour{0x08, 0x0b, 0x0f};

inline bool near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

/// One of the two dark colours a start may show before the splash: the window's, then the page's.
inline bool start_colour(const std::array<int, 3>& c) { return near(c, window_colour, 2) || near(c, page_colour, 2); }

inline std::string hex(const std::array<int, 3>& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    return text;
}

/// Sorts a frame into one of the kinds above. Made for the window at its configured size, where the
/// splash's heading (light ink #f8f0dc, about 120 px high) stands vertically centred in the left half,
/// no other screen puts text of that colour and size there, and the splash's picture, under a light
/// veil on that side, makes most of the right half green.
inline FrameReport classify(const Picture& picture) {
    constexpr int step = 4;
    constexpr std::array<int, 3> ink{0xf8, 0xf0, 0xdc};
    FrameReport report;
    std::map<std::uint32_t, long> counts;
    long sampled = 0, light = 0;
    for (int y = 0; y < picture.height; y += step)
        for (int x = 0; x < picture.width; x += step) {
            const auto c = picture.at(x, y);
            ++sampled;
            const int low = std::min({c[0], c[1], c[2]}), high = std::max({c[0], c[1], c[2]});
            if (low >= 0xc0 && high - low <= 0x20 && !near(c, ink, 0x10)) ++light;
            ++counts[(static_cast<std::uint32_t>(c[0]) << 16) | (static_cast<std::uint32_t>(c[1]) << 8) | c[2]];
        }
    if (sampled == 0) return report;
    std::uint32_t top = 0;
    long top_count = 0;
    for (const auto& [colour, count] : counts)
        if (count > top_count) top = colour, top_count = count;
    report.colour = {static_cast<int>(top >> 16), static_cast<int>((top >> 8) & 0xff), static_cast<int>(top & 0xff)};
    long same = 0;
    for (const auto& [colour, count] : counts) {
        const std::array<int, 3> c{static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 0xff),
                                   static_cast<int>(colour & 0xff)};
        if (near(c, report.colour, 2)) same += count;
    }
    report.light_share = static_cast<double>(light) / static_cast<double>(sampled);

    long band = 0, inked = 0;
    for (int y = picture.height * 2 / 5; y < picture.height * 3 / 5; y += 2)
        for (int x = 0; x < picture.width / 2; x += 2, ++band)
            if (near(picture.at(x, y), ink, 0x18)) ++inked;
    report.ink_share = band ? static_cast<double>(inked) / static_cast<double>(band) : 0;

    long right = 0, green = 0;
    for (int y = 0; y < picture.height; y += step)
        for (int x = picture.width / 2; x < picture.width; x += step, ++right) {
            const auto c = picture.at(x, y);
            if (c[1] >= 40 && c[1] - c[0] >= 16) ++green;
        }
    report.picture_share = right ? static_cast<double>(green) / static_cast<double>(right) : 0;

    if (report.light_share >= 0.25)
        report.kind = FrameKind::light;
    else if (same * 100 >= sampled * 99)
        report.kind = FrameKind::blank;
    else if (report.ink_share >= 0.03)
        report.kind = report.picture_share >= 0.2 ? FrameKind::splash : FrameKind::bare;
    else
        report.kind = FrameKind::screen;
    return report;
}

}  // namespace quillmere::window_test
