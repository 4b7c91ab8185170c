#include "view/KeyLockState.h"

#include <QGuiApplication>

#if ORTLAN_HAVE_X11
// After the Qt headers: Xlib defines macros (None, Bool, Status) that clash
// with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace {

#if ORTLAN_HAVE_X11
Display* x11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The indicator of that name ("Caps Lock", ...): looked up by name, since
// their indexes differ between keyboard maps.
std::optional<bool> namedIndicator(Display* display, Atom atom)
{
    if (atom == 0)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != False;
}
#endif

} // namespace

std::optional<KeyLocks> QueryKeyLocks()
{
#if ORTLAN_HAVE_X11
    Display* display = x11Display();
    if (display == nullptr)
        return std::nullopt;
    // The names are looked up once: every query is a round trip to the server.
    static const Atom names[3] = {XInternAtom(display, "Caps Lock", True), XInternAtom(display, "Num Lock", True),
                                  XInternAtom(display, "Scroll Lock", True)};
    const std::optional<bool> caps = namedIndicator(display, names[0]);
    const std::optional<bool> num = namedIndicator(display, names[1]);
    const std::optional<bool> scroll = namedIndicator(display, names[2]);
    if (!caps && !num && !scroll)
        return std::nullopt;
    return KeyLocks{caps.value_or(false), num.value_or(false), scroll.value_or(false)};
#else
    return std::nullopt;
#endif
}
