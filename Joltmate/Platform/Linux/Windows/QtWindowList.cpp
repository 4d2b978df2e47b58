#include "Platform/Linux/Windows/QtWindowList.h"

#include "Platform/Platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

QtWindowList::QtWindowList(QObject *parent) : WindowList(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

QList<WindowList::Window> QtWindowList::windows() const
{
    QList<Window> result;
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowFlags flags = window->flags();
        int level = normalLevel;
        if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
            level = popupLevel;
        else if (flags.testFlag(Qt::WindowStaysOnTopHint))
            level = floatingLevel;
        result.append({window->isVisible(), window->title(), level});
    }
    return result;
}

bool QtWindowList::eventFilter(QObject *watched, QEvent *event)
{
    // Only top-level windows: widgets get close events too.
    if (event->type() == QEvent::Close && watched->isWindowType() &&
        !static_cast<QWindow *>(watched)->parent())
        Q_EMIT windowWillClose();
    return false;
}

std::unique_ptr<WindowList> Platform::createWindowList()
{
    return std::make_unique<QtWindowList>();
}
