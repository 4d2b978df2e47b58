/*
 * Builds the startup id of a launched program and the text that announces it, and hands that text
 * to the connection to send. An id is made once per launch, and the same one has to reach both the
 * announcement and the program's environment.
 */
#include "Platform/Linux/Windows/X11/X11StartupNotification.h"

#include "Platform/Linux/Windows/X11/X11Connection.h"

#include <QAtomicInt>
#include <QFileInfo>

#include <unistd.h>

namespace {

QByteArray quoted(const QString &value)
{
    QByteArray text = value.toUtf8();
    // Backslashes go first: in the other order the ones added before quotes would be doubled too.
    // The text a"b\c becomes a\"b\\c.
    text.replace('\\', "\\\\");
    text.replace('"', "\\\"");
    return '"' + text + '"';
}

QByteArray hostName()
{
    // The last byte stays zero, so a name that fills the buffer is still terminated.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return QByteArrayLiteral("localhost");
    return host;
}

} // namespace

QByteArray X11StartupNotification::makeId(X11Connection &x, const QString &program)
{
    static QAtomicInt counter;
    // The id may hold no spaces or control characters; the rest is for humans reading it.
    QByteArray name = QFileInfo(program).fileName().toUtf8();
    // The cast to unsigned keeps the bytes of multi-byte UTF-8 characters above the space; as
    // signed chars they would pass for control characters.
    for (char &c : name)
        if (uchar(c) <= ' ' || c == '"' || c == '\\')
            c = '_';
    // The counter keeps ids apart when this process launches the same program twice at one server
    // time.
    return QByteArray("joltmate-") + QByteArray::number(getpid()) + '-' + hostName() + '-' + name +
           '-' + QByteArray::number(counter.fetchAndAddRelaxed(1)) + "_TIME" +
           QByteArray::number(x.serverTime().value_or(0));
}

QByteArray X11StartupNotification::newMessage(const QByteArray &id, const QString &name,
                                              const QString &program, int screen)
{
    return QByteArray("new: ID=") + quoted(QString::fromUtf8(id)) + " NAME=" + quoted(name) +
           " BIN=" + quoted(QFileInfo(program).fileName()) +
           " SCREEN=" + QByteArray::number(screen);
}

void X11StartupNotification::announce(X11Connection &x, const QByteArray &id, const QString &name,
                                      const QString &program)
{
    x.sendStartupInfo(newMessage(id, name, program, x.screenNumber()));
}
