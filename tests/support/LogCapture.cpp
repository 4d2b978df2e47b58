/*
 * Installs a Qt message handler that stores the lines of "com.joltmate." categories and hands the
 * rest to the handler that was there before. A Qt handler is a plain function, so the list, its
 * lock and the previous handler are globals that all LogCapture objects share; lifetimes must not
 * overlap.
 */
#include "support/LogCapture.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace {
QMutex mutex;
QList<LogCapture::Line> captured;
QtMessageHandler previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (category.startsWith(QLatin1String("com.joltmate."))) {
        // Qt runs the handler on whichever thread logs, so the list needs the lock.
        QMutexLocker lock(&mutex);
        captured.append({type, category, message});
        return;
    }
    if (previous)
        previous(type, context, message);
}
} // namespace

LogCapture::LogCapture()
{
    // Debug lines are part of what tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("com.joltmate.*.debug=true"));
    QMutexLocker lock(&mutex);
    captured.clear();
    previous = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker lock(&mutex);
    return captured;
}

QStringList LogCapture::messages(const QString &category) const
{
    // "Core" becomes "com.joltmate.Core"; a full name stays as it is.
    const QString full = category.startsWith(QLatin1String("com.joltmate."))
                             ? category
                             : QStringLiteral("com.joltmate.") + category;
    QStringList result;
    for (const Line &line : lines()) {
        if (line.category == full)
            result.append(line.message);
    }
    return result;
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex);
    captured.clear();
}
