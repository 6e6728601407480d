/*
 * Replaces the _NET_WM_NAME property of an X11 window with the widget's own title in UTF-8. It
 * talks to the X server over Qt's own connection, so it must not close it, and the title has to be
 * set on the widget before the call.
 */
#include "platform/window/WindowTitle.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sld {

namespace {

Q_LOGGING_CATEGORY(lcWindowTitle, "sld.window.title")

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create the atom if it does not exist yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

void ShowExactTitle(QWidget* window)
{
    // winId() below would create a native window for a widget that has none, so such widgets are
    // turned away here.
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    // Qt writes WM_NAME with the bare title itself; only the name window
    // managers prefer, _NET_WM_NAME, carries the display name.
    const xcb_atom_t name = InternAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = InternAtom(connection, "UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
        qCWarning(lcWindowTitle) << "the X server named no atom for the window title";
        return;
    }
    const QByteArray text = window->windowTitle().toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), name,
                        utf8, 8, std::uint32_t(text.size()), text.constData());
    // xcb only queues the request; the flush sends it now.
    xcb_flush(connection);
}

} // namespace sld
