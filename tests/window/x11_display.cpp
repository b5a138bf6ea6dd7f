/*
 * Answers the window test's questions of an X server over one Xlib connection, opened in the
 * constructor and closed in the destructor. Requests that may touch windows being created or
 * destroyed run inside a QuietErrors scope, where X errors are dropped and the results stay at
 * their zeroed or empty defaults. Each wait is bounded by step_limit from the time it starts and
 * checks the server's state again after every round trip. find_window walks the window tree
 * depth-first comparing _NET_WM_NAME, while capture and distinct_colours read the window's pixels
 * through XGetImage.
 */
#include "x11_display.hpp"

#include <X11/Xlib.h>

#include "app_process.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include <set>
#include <vector>

namespace quillmere::window_test {

namespace {

// While the program starts, windows come and go between two requests about them, and reading one
// the moment it is mapped can fail: the caller then finds no window or no picture, rather than the
// test ending in Xlib's default handler.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Installs ignore_error for the guard's lifetime and keeps the handler it replaced.
class QuietErrors {
public:
    explicit QuietErrors(Display* display) : display_(display), previous_(XSetErrorHandler(&ignore_error)) {}
    // XSync makes the server answer every request sent inside the scope, so their errors arrive
    // while they are still ignored; only then is the previous handler put back.
    ~QuietErrors() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    // A copy's destructor would sync and restore the saved handler a second time.
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace

X11Display::X11Display() : display_(XOpenDisplay(nullptr)) {}

X11Display::~X11Display() {
    if (display_) XCloseDisplay(display_);
}

bool X11Display::wait_for_window_manager() {
    const Window root = DefaultRootWindow(display_);
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    // Selecting property changes on the root before the first read means a change made between the
    // read and the poll still queues an event that wakes the poll.
    XSelectInput(display_, root, PropertyChangeMask);
    const auto deadline = Clock::now() + step_limit;
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
        if (data) XFree(data);
        // One item means _NET_SUPPORTING_WM_CHECK holds a window id; an absent property, or one of
        // another type, leaves count at 0.
        if (count == 1) return true;
        // Sleeps until the root window's properties change, not for a set time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        XFlush(display_);
        // XFlush sends the pending requests. The socket is polled only when nothing is already
        // queued, because queued events would not make it readable. A timeout or a poll error ends
        // the wait with false.
        if (XPending(display_) == 0 && ::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
        // The events are only a wake-up: they are drained unread and the property is checked
        // again.
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }
}

std::string X11Display::title(XWindow window) {
    const Atom net_name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // Asks for up to 1024 32-bit units (4096 bytes) as UTF8_STRING, so a longer title is cut
    // short. A window without the property, or with a value of another type, yields an empty
    // string.
    if (XGetWindowProperty(display_, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

// Depth-first: each child's own title is compared before its subtree is searched. A window that
// has vanished fails XQueryTree and yields nothing.
std::optional<XWindow> X11Display::search(XWindow under, const std::string& title_text) {
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, under, &root_return, &parent, &children, &count)) return std::nullopt;
    std::optional<XWindow> found;
    // The loop stops at the first match, so the earliest window in stacking order wins.
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (title(children[i]) == title_text)
            found = children[i];
        else
            found = search(children[i], title_text);
    }
    if (children) XFree(children);
    return found;
}

std::optional<XWindow> X11Display::find_window(const std::string& title_text) {
    // Windows can be destroyed while the tree is walked; the failed queries then just return
    // nothing.
    const QuietErrors quiet(display_);
    return search(DefaultRootWindow(display_), title_text);
}

Geometry X11Display::size(XWindow window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
}

Geometry X11Display::screen_size() {
    return {DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
}

Area X11Display::area(XWindow window) {
    const QuietErrors quiet(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // Translating (0, 0) gives the client's origin in root coordinates, past any frame it was
    // reparented into. The width and height stay the client's own.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

namespace {

// Up to `count` 32-bit values of a CARDINAL property (Xlib hands them over as longs).
std::vector<long> cardinals(Display* display, Window window, const char* name, long count) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, count, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + items);
    }
    // Freed even when the format check fails.
    if (data) XFree(data);
    return values;
}

}  // namespace

std::optional<Extents> X11Display::frame_extents(XWindow window) {
    const QuietErrors quiet(display_);
    const auto values = cardinals(display_, window, "_NET_FRAME_EXTENTS", 4);
    // Fewer than four values means the window manager has not set the extents yet.
    if (values.size() != 4) return std::nullopt;
    return Extents{values[0], values[1], values[2], values[3]};
}

std::optional<Area> X11Display::work_area() {
    const auto values = cardinals(display_, DefaultRootWindow(display_), "_NET_WORKAREA", 4);
    if (values.size() != 4) return std::nullopt;
    // The first four values of _NET_WORKAREA describe the first desktop as x, y, width and height.
    return Area{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                static_cast<int>(values[3])};
}

bool X11Display::add_top_panel(int height) {
    const Window root = DefaultRootWindow(display_);
    const int width = DisplayWidth(display_, DefaultScreen(display_));
    const Window panel =
        XCreateSimpleWindow(display_, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display_, panel, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each strip along its edge
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    // _NET_WM_STRUT takes just the first four values, for window managers that read only the older
    // property.
    XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(display_, panel);
    XFlush(display_);
    // There is no event for the work area alone: looked at on every round trip until it has moved.
    for (const auto deadline = Clock::now() + step_limit; Clock::now() < deadline;) {
        XSync(display_, False);
        const auto area = work_area();
        // The strip has been taken off once the work area's top edge sits exactly at the panel's
        // height.
        if (area && area->y == height) return true;
    }
    return false;
}

std::optional<Geometry> X11Display::minimum_size(XWindow window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMinSize)) return std::nullopt;
    return Geometry{hints.min_width, hints.min_height};
}

// Samples every fourth pixel in each direction. A 100×60 window gives 25×15 = 375 samples. A
// failed XGetImage returns 0.
int X11Display::distinct_colours(XWindow window) {
    const Geometry area = size(window);
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < area.height; y += 4)
        for (int x = 0; x < area.width; x += 4) colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return static_cast<int>(colours.size());
}

int X11Display::wait_for_colours(XWindow window, int minimum) {
    const auto deadline = Clock::now() + step_limit;
    int colours = distinct_colours(window);
    // There is no event for "the frame reached the screen"; look again on each round trip to the
    // server (which also lets the program's drawing requests through) until it shows or time is up.
    while (colours <= minimum && Clock::now() < deadline) {
        XSync(display_, False);
        colours = distinct_colours(window);
    }
    return colours;
}

std::optional<Picture> X11Display::capture(XWindow window) {
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    {
        const QuietErrors quiet(display_);
        // XGetImage on a window that is not viewable fails, so unmapped windows are never read;
        // under the guard, a window that has just vanished yields no image.
        if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable)
            image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    }
    if (!image) return std::nullopt;
    Picture picture{attributes.width, attributes.height, {}};
    picture.rgb.reserve(static_cast<std::size_t>(attributes.width) * static_cast<std::size_t>(attributes.height) * 3);
    // Xvfb's 24-bit screens hold each pixel in four bytes in the host's order: read them straight, as
    // a call per pixel makes each capture slow enough under load for a short-lived frame to fall
    // between two captures.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff &&
                        image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            std::uint32_t pixel = 0;
            if (direct)
                std::memcpy(&pixel, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + x * 4, 4);
            else
                pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            // Channels use the image's masks with fixed shifts of 16, 8 and 0, appended as RGB in
            // row-major order. For example, 0x00336699 becomes 0x33, 0x66, 0x99.
            picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
            picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
            picture.rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return picture;
}

void X11Display::request_close(XWindow window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // WM_PROTOCOLS with WM_DELETE_WINDOW as its first datum is the close request a window manager
    // sends.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent straight to the window with no event mask, so only the client that selected on it
    // receives it; XFlush puts it on the wire now, since nothing waits for a reply.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

}  // namespace quillmere::window_test
