#include "shell/window_fit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>

namespace quillmere::shell {

void PrintTo(const WindowFit& fit, std::ostream* out) {
    *out << fit.width << "x" << fit.height << " min " << fit.min_width.value_or(-1) << "x" << fit.min_height.value_or(-1);
    if (fit.frame_position) *out << " at " << fit.frame_position->x << "," << fit.frame_position->y;
}

namespace {

// The main window's request: 1600 x 1000, never smaller than 1280 x 800.
const WindowSizeRequest main_window{1600, 1000, 1280, 800};
// A title bar of 24 px and borders of 1 px, as the test's window manager draws them.
constexpr FrameExtents titled{1, 1, 24, 1};

struct Case {
    const char* name;
    ScreenRect work_area;
    FrameExtents frame;
    WindowSizeRequest wanted;
    std::optional<ScreenPoint> frame_at;
    WindowFit expected;
};

// The case's name, not its bytes, in the test log.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FitWindow : public testing::TestWithParam<Case> {};

TEST_P(FitWindow, KeepsTheFrameInsideTheWorkArea) {
    const Case& c = GetParam();
    const WindowFit fit = fit_window(c.work_area, c.frame, c.wanted, c.frame_at);
    EXPECT_EQ(fit, c.expected);
    if (c.work_area.width <= 0 || c.work_area.height <= 0 || !c.frame_at) return;
    // Whatever the case, the frame at its place ends inside the work area when the work area can hold it.
    const ScreenPoint at = fit.frame_position.value_or(*c.frame_at);
    const long left = std::max(0, c.frame.left), right = std::max(0, c.frame.right);
    const long top = std::max(0, c.frame.top), bottom = std::max(0, c.frame.bottom);
    if (left + right < c.work_area.width) {
        EXPECT_LE(at.x + left + fit.width + right, long{c.work_area.x} + c.work_area.width);
    }
    if (top + bottom < c.work_area.height) {
        EXPECT_LE(at.y + top + fit.height + bottom, long{c.work_area.y} + c.work_area.height);
    }
    EXPECT_GE(at.x, c.work_area.x);
    EXPECT_GE(at.y, c.work_area.y);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FitWindow,
    testing::Values(
        // Room for everything: the request is kept and the window stays where it was put.
        Case{"full_hd", {0, 0, 1920, 1080}, titled, main_window, ScreenPoint{0, 0}, {1600, 1000, 1280, 800, std::nullopt}},
        // The minimum with its frame (1282 x 825) is larger than the screen: the minimum shrinks to
        // what is left, and so does the size.
        Case{"laptop_1280x800", {0, 0, 1280, 800}, titled, main_window, ScreenPoint{0, 0}, {1278, 775, 1278, 775, std::nullopt}},
        // Only the height is short; a window placed off the top-left corner is pulled back in.
        Case{"laptop_1366x768",
             {0, 0, 1366, 768},
             titled,
             main_window,
             ScreenPoint{40, 30},
             {1364, 743, 1280, 743, ScreenPoint{0, 0}}},
        // A panel along the top: the work area starts below it, and so must the title bar.
        Case{"panel_on_top",
             {0, 32, 1920, 1048},
             titled,
             main_window,
             ScreenPoint{100, 0},
             {1600, 1000, 1280, 800, ScreenPoint{100, 32}}},
        Case{"panels_on_a_1366x768",
             {0, 27, 1366, 713},
             titled,
             main_window,
             ScreenPoint{0, 27},
             {1364, 688, 1280, 688, std::nullopt}},
        // The second monitor, right of the first: the place is held to that monitor's work area.
        Case{"second_monitor",
             {1920, 0, 1280, 800},
             titled,
             main_window,
             ScreenPoint{1800, 0},
             {1278, 775, 1278, 775, ScreenPoint{1920, 0}}},
        // No frame known yet (the window manager reports it after mapping): the content alone fits.
        Case{"frame_not_yet_known", {0, 0, 1280, 800}, {}, main_window, std::nullopt, {1280, 800, 1280, 800, std::nullopt}},
        // A thick frame on a large screen: the size is kept, the place moves up and left.
        Case{"thick_frame",
             {0, 0, 1920, 1080},
             {10, 10, 40, 10},
             main_window,
             ScreenPoint{400, 100},
             {1600, 1000, 1280, 800, ScreenPoint{300, 30}}},
        // Extents that make no sense take no room; absurd ones leave the content a pixel, not an overflow.
        Case{"negative_extents",
             {0, 0, 1280, 800},
             {-5, -5, -30, -5},
             main_window,
             ScreenPoint{0, 0},
             {1280, 800, 1280, 800, std::nullopt}},
        Case{"absurd_extents",
             {0, 0, 1280, 800},
             {0, 0, INT_MAX, INT_MAX},
             main_window,
             ScreenPoint{0, 500},
             {1280, 1, 1280, 1, ScreenPoint{0, 0}}},
        // No monitor known: nothing to fit to.
        Case{"no_work_area", {}, titled, main_window, ScreenPoint{0, 0}, {1600, 1000, 1280, 800, std::nullopt}},
        // A window without a minimum gets none, and one asking less than its minimum gets the minimum.
        Case{"no_minimum",
             {0, 0, 1280, 800},
             titled,
             {1600, 1000, std::nullopt, std::nullopt},
             std::nullopt,
             {1278, 775, std::nullopt, std::nullopt, std::nullopt}},
        Case{"below_its_minimum",
             {0, 0, 1920, 1080},
             titled,
             {1000, 600, 1280, 800},
             std::nullopt,
             {1280, 800, 1280, 800, std::nullopt}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere::shell
