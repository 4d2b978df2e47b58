#pragma once

#include <QByteArray>
#include <QString>

class X11Connection;

// The launcher's side of the freedesktop startup-notification protocol on X11: an id that
// the launched application receives in DESKTOP_STARTUP_ID, whose _TIME part lets the
// window manager give its first window the focus, and the "new:" message that opens the
// startup sequence for applications that close it themselves.
namespace X11StartupNotification {

// "joltmate-<pid>-<host>-<program>-<n>_TIME<server time>"; the time is 0 when the server
// could not be asked.
QByteArray makeId(X11Connection &x, const QString &program);

// Announces the launch; only for applications that send "remove:" once up
// (StartupNotify=true), or the window manager shows the busy cursor until it gives up.
void announce(X11Connection &x, const QByteArray &id, const QString &name, const QString &program);

// The message text with each value quoted as the protocol wants.
QByteArray newMessage(const QByteArray &id, const QString &name, const QString &program,
                      int screen);

} // namespace X11StartupNotification
