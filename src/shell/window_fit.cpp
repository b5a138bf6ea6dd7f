#include "shell/window_fit.hpp"

#include <algorithm>
#include <cstdint>

namespace quillmere::shell {
namespace {

// Wide enough that no sum of two ints overflows, whatever a window manager reports.
using Wide = std::int64_t;

int narrow(Wide value) { return static_cast<int>(value); }

}  // namespace

WindowFit fit_window(ScreenRect work_area, FrameExtents frame, const WindowSizeRequest& wanted,
                     std::optional<ScreenPoint> frame_at) {
    WindowFit fit{std::max(1, wanted.width), std::max(1, wanted.height), wanted.min_width, wanted.min_height, std::nullopt};
    if (work_area.width <= 0 || work_area.height <= 0) return fit;

    // A frame that claims to reach inwards takes no room.
    const Wide left = std::max(0, frame.left), right = std::max(0, frame.right);
    const Wide top = std::max(0, frame.top), bottom = std::max(0, frame.bottom);
    // What the work area leaves for the content; a frame wider than the screen still leaves a pixel.
    const int room_width = narrow(std::max<Wide>(1, work_area.width - left - right));
    const int room_height = narrow(std::max<Wide>(1, work_area.height - top - bottom));

    if (fit.min_width) fit.min_width = std::clamp(*fit.min_width, 1, room_width);
    if (fit.min_height) fit.min_height = std::clamp(*fit.min_height, 1, room_height);
    fit.width = std::max(std::min(fit.width, room_width), fit.min_width.value_or(1));
    fit.height = std::max(std::min(fit.height, room_height), fit.min_height.value_or(1));

    if (frame_at) {
        const Wide outer_width = left + fit.width + right, outer_height = top + fit.height + bottom;
        // Pulled in from the far edges first, then from the near ones: a frame larger than the work
        // area starts at its top-left corner, so that the title bar stays reachable.
        const Wide x =
            std::max<Wide>(work_area.x, std::min<Wide>(frame_at->x, Wide{work_area.x} + work_area.width - outer_width));
        const Wide y =
            std::max<Wide>(work_area.y, std::min<Wide>(frame_at->y, Wide{work_area.y} + work_area.height - outer_height));
        const ScreenPoint inside{narrow(x), narrow(y)};
        if (inside != *frame_at) fit.frame_position = inside;
    }
    return fit;
}

}  // namespace quillmere::shell
