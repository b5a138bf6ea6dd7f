#pragma once

#include <optional>

namespace quillmere::shell {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

/// A rectangle of the screen, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

/// How far the window manager's frame (title bar, borders) reaches past the content on each side.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

/// The content size a window asks for, and the minimum the user may not go below.
struct WindowSizeRequest {
    int width = 0;
    int height = 0;
    std::optional<int> min_width;
    std::optional<int> min_height;
};

struct WindowFit {
    int width = 0;  // the content's size
    int height = 0;
    std::optional<int> min_width;
    std::optional<int> min_height;
    /// Where the frame's top-left corner must go for the frame to lie inside the work area; none when
    /// it lies there already (or its place is not known).
    std::optional<ScreenPoint> frame_position;
    bool operator==(const WindowFit&) const = default;
};

/// The size, minimum and place that keep a window, its frame included, inside the monitor's work
/// area. The wanted size and the minimum each shrink to what the work area leaves for the content
/// once the frame is taken off, and no further: where the work area holds them they are kept. A work
/// area of no size (nothing known of the monitor) leaves the request as it is.
WindowFit fit_window(ScreenRect work_area, FrameExtents frame, const WindowSizeRequest& wanted,
                     std::optional<ScreenPoint> frame_at);

}  // namespace quillmere::shell
