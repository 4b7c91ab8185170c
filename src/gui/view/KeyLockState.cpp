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
std::optional<bool> namedIndicator(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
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
    const std::optional<bool> caps = namedIndicator(display, "Caps Lock");
    const std::optional<bool> num = namedIndicator(display, "Num Lock");
    const std::optional<bool> scroll = namedIndicator(display, "Scroll Lock");
    if (!caps && !num && !scroll)
        return std::nullopt;
    return KeyLocks{caps.value_or(false), num.value_or(false), scroll.value_or(false)};
#else
    return std::nullopt;
#endif
}
