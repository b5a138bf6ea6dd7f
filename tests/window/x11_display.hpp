#pragma once

#include "frame_kind.hpp"

#include <optional>
#include <string>

struct _XDisplay;

namespace quillmere::window_test {

/// An X window id (Xlib's headers stay out of the tests, whose names they would clash with).
using XWindow = unsigned long;

struct Geometry {
    int width = 0;
    int height = 0;
};

/// A rectangle on the screen (root window coordinates).
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// How far the window manager's frame reaches past the client on each side.
struct Extents {
    long left = 0;
    long right = 0;
    long top = 0;
    long bottom = 0;
};

/// A connection to the test's X server with the few questions the window test asks of it.
class X11Display {
public:
    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool connected() const noexcept { return display_ != nullptr; }
    /// Waits until a window manager has announced itself on the root window.
    bool wait_for_window_manager();
    /// The managed client window whose title is exactly `title`, if one exists now.
    std::optional<XWindow> find_window(const std::string& title);
    std::string title(XWindow window);
    Geometry size(XWindow window);
    Geometry screen_size();
    /// The client's content on the screen.
    Area area(XWindow window);
    /// The frame the window manager has announced for the window, once it has.
    std::optional<Extents> frame_extents(XWindow window);
    /// Maps a dock window across the top of the screen that reserves `height` pixels there, as a
    /// desktop panel does, and waits until the window manager has taken the strip off the work area.
    /// The panel lives as long as this connection.
    bool add_top_panel(int height);
    /// The work area the window manager announces for the first desktop (the screen less its panels).
    std::optional<Area> work_area();
    /// The minimum size the window asks the window manager to keep, if it sets one.
    std::optional<Geometry> minimum_size(XWindow window);
    /// How many different colours the window's content shows (0 when it cannot be read); a blank
    /// window shows one.
    int distinct_colours(XWindow window);
    /// Waits until the window shows more than `minimum` colours: the page reports a painted frame
    /// before the window has necessarily put it on the screen. The last count seen.
    int wait_for_colours(XWindow window, int minimum);
    /// The window's content as it is on the screen now, or nothing while it is not viewable.
    std::optional<Picture> capture(XWindow window);
    /// Asks the window to close, as the window manager's close button does.
    void request_close(XWindow window);

private:
    std::optional<XWindow> search(XWindow under, const std::string& title);
    _XDisplay* display_ = nullptr;
};

}  // namespace quillmere::window_test
