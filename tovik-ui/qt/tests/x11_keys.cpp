// Key map changes on the X server for the window tests, kept apart from the
// runtime's names (Xlib defines its own Window).

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The connection that changed the key map stays open while the test runs: an X
// server without clients resets, and its key map with it. It is closed when the
// program ends.
struct KeptDisplay {
    Display* display = nullptr;
    ~KeptDisplay() {
        if (display) XCloseDisplay(display);
    }
};

KeptDisplay kept;

}  // namespace

// Puts the euro sign on a spare key code.
bool map_spare_key_to_euro() {
    const KeySym symbol = XK_EuroSign;
    if (!kept.display) kept.display = XOpenDisplay(nullptr);
    Display* display = kept.display;
    if (!display) return false;
    int low = 0, high = 0, per_code = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map =
        XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
    bool done = false;
    // Key code 8 has no key name in the usual key code sets, so Qt's key map
    // (xkbcommon) leaves it out; the first named spare key comes after it.
    for (int code = low + 1; code <= high && !done; ++code) {
        bool empty = true;
        for (int i = 0; i < per_code; ++i)
            if (map[(code - low) * per_code + i] != NoSymbol) empty = false;
        if (!empty) continue;
        KeySym symbols[2] = {symbol, symbol};
        XChangeKeyboardMapping(display, code, 2, symbols, 1);
        done = true;
    }
    XFree(map);
    XSync(display, False);
    return done;
}
