#include "bench/FirstPaintWatcher.h"

#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>

namespace {

// xcb hands its replies and events over in malloc'ed blocks.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

constexpr int kMinimumSide = 100;

} // namespace

FirstPaintWatcher::FirstPaintWatcher()
    : connection_(xcb_connect(nullptr, nullptr), &xcb_disconnect)
{
    xcb_connection_t *c = connection_.get();
    if (xcb_connection_has_error(c))
        throw std::runtime_error("no X server at DISPLAY");
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present)
        throw std::runtime_error("the X server has no DAMAGE extension");
    damageEventBase_ = damage->first_event;
    // The extension refuses every request until a version has been agreed.
    Own(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));

    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    wmProtocols_ = Atom("WM_PROTOCOLS");
    wmDeleteWindow_ = Atom("WM_DELETE_WINDOW");
    xcb_flush(c);
}

FirstPaintWatcher::~FirstPaintWatcher() = default;

xcb_atom_t FirstPaintWatcher::Atom(const char *name)
{
    xcb_connection_t *c = connection_.get();
    const auto reply = Own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

void FirstPaintWatcher::Reset()
{
    while (const auto event = Own(xcb_poll_for_event(connection_.get()))) {
    }
    windows_.clear();
}

void FirstPaintWatcher::Track(xcb_window_t window, int width, int height)
{
    Tracked &tracked = windows_[window];
    if (tracked.damage != 0)
        return;
    // Created before the program can map, let alone paint, the window: no
    // drawing into it goes unreported.
    tracked.damage = xcb_generate_id(connection_.get());
    xcb_damage_create(connection_.get(), tracked.damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection_.get());
    tracked.width = width;
    tracked.height = height;
}

bool FirstPaintWatcher::Cover(Tracked &tracked, int x, int y, int width, int height)
{
    if (tracked.width <= 0 || tracked.height <= 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(tracked.width) * static_cast<std::size_t>(tracked.height);
    if (tracked.covered.size() != size) {
        tracked.covered.assign(size, false);
        tracked.coveredCount = 0;
    }
    const int left = std::max(0, x), right = std::min(tracked.width, x + width);
    const int top = std::max(0, y), bottom = std::min(tracked.height, y + height);
    for (int row = top; row < bottom; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(tracked.width);
        for (int column = left; column < right; ++column) {
            std::vector<bool>::reference pixel = tracked.covered[rowStart + static_cast<std::size_t>(column)];
            if (!pixel) {
                pixel = true;
                ++tracked.coveredCount;
            }
        }
    }
    return tracked.coveredCount == static_cast<long>(size);
}

bool FirstPaintWatcher::Handle(const xcb_generic_event_t &event, double atMs, xcb_window_t &painted)
{
    const uint8_t type = event.response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
        const auto &e = reinterpret_cast<const xcb_create_notify_event_t &>(event);
        if (e.parent == root_ && !e.override_redirect)
            Track(e.window, e.width, e.height);
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto &e = reinterpret_cast<const xcb_configure_notify_event_t &>(event);
        if (const auto it = windows_.find(e.window); it != windows_.end()) {
            it->second.width = e.width;
            it->second.height = e.height;
        }
    } else if (type == XCB_MAP_NOTIFY) {
        const auto &e = reinterpret_cast<const xcb_map_notify_event_t &>(event);
        if (const auto it = windows_.find(e.window); it != windows_.end() && !it->second.mapped) {
            it->second.mapped = true;
            it->second.mappedMs = atMs;
        }
    } else if (type == XCB_DESTROY_NOTIFY) {
        windows_.erase(reinterpret_cast<const xcb_destroy_notify_event_t &>(event).window);
    } else if (type == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
        const auto &e = reinterpret_cast<const xcb_damage_notify_event_t &>(event);
        const auto it = windows_.find(e.drawable);
        if (it == windows_.end() || !it->second.mapped)
            return false;
        Tracked &tracked = it->second;
        if (tracked.width < kMinimumSide || tracked.height < kMinimumSide)
            return false;
        if (tracked.firstDamageMs < 0)
            tracked.firstDamageMs = atMs;
        if (Cover(tracked, e.area.x, e.area.y, e.area.width, e.area.height)) {
            painted = e.drawable;
            return true;
        }
    }
    return false;
}

FirstPaintWatcher::Paint FirstPaintWatcher::Wait(Clock::time_point start, Clock::time_point deadline)
{
    xcb_connection_t *c = connection_.get();
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        // Each event is stamped when it is read, before any work on it.
        while (const auto event = Own(xcb_poll_for_event(c))) {
            const double atMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            xcb_window_t window = 0;
            if (Handle(*event, atMs, window)) {
                const Tracked &tracked = windows_.at(window);
                Paint paint;
                paint.painted = true;
                paint.window = window;
                paint.width = tracked.width;
                paint.height = tracked.height;
                paint.mappedMs = tracked.mappedMs;
                paint.firstDamageMs = tracked.firstDamageMs;
                paint.paintedMs = atMs;
                return paint;
            }
        }
        if (xcb_connection_has_error(c))
            throw std::runtime_error("lost the X server");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return {};
        pollfd pfd{fd, POLLIN, 0};
        ::poll(&pfd, 1, static_cast<int>(left.count()));
    }
}

void FirstPaintWatcher::RequestClose(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = wmProtocols_;
    message.data.data32[0] = wmDeleteWindow_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(connection_.get());
}
