#pragma once

// Watches an X server from outside, as another client, for the first paint
// of a new top-level window: it follows the root window's children as they
// are created, mapped and resized, and counts a window as painted once the
// X DAMAGE extension has reported drawing over every pixel of it. Nothing in
// the watched program knows about it, so every program is timed alike.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class FirstPaintWatcher {
public:
    using Clock = std::chrono::steady_clock;

    struct Paint {
        bool painted = false;
        double mappedMs = -1;         // from `start` to the window's MapNotify
        double firstDamageMs = -1;    // to the first drawing into it
        double paintedMs = -1;        // to the drawing that completed it
        xcb_window_t window = 0;
        int width = 0;
        int height = 0;
    };

    // Connects to the server of $DISPLAY. Throws std::runtime_error without a
    // server or without the DAMAGE extension.
    FirstPaintWatcher();
    ~FirstPaintWatcher();
    FirstPaintWatcher(const FirstPaintWatcher &) = delete;
    FirstPaintWatcher &operator=(const FirstPaintWatcher &) = delete;

    // Forgets every window seen so far; call it before starting a program.
    void Reset();
    // Waits until a top-level window of at least 100×100 has been mapped and
    // painted whole, or until `deadline`. Times are counted from `start`.
    Paint Wait(Clock::time_point start, Clock::time_point deadline);
    // Asks the window's program to close it, as a window manager's close
    // button does (WM_DELETE_WINDOW).
    void RequestClose(xcb_window_t window);

private:
    struct Tracked {
        uint32_t damage = 0;
        int width = 0;
        int height = 0;
        bool mapped = false;
        double firstDamageMs = -1;
        double mappedMs = -1;
        std::vector<bool> covered;   // one flag a pixel, set by the damage reports
        long coveredCount = 0;
    };

    // Handles one event; true when it completed a window's first paint.
    bool Handle(const xcb_generic_event_t &event, double atMs, xcb_window_t &painted);
    void Track(xcb_window_t window, int width, int height);
    bool Cover(Tracked &tracked, int x, int y, int width, int height);
    xcb_atom_t Atom(const char *name);

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection_;
    xcb_window_t root_ = 0;
    uint8_t damageEventBase_ = 0;
    xcb_atom_t wmProtocols_ = 0;
    xcb_atom_t wmDeleteWindow_ = 0;
    std::map<xcb_window_t, Tracked> windows_;
};
