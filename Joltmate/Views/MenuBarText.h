#pragma once

#include "Core/TriggerSettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts the tray panel computes from settings and time: pure functions, so the panel
// only binds to them and the tests read them in tables.
class MenuBarText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Minutes only, with an em dash; an invalid lastTrigger means none yet.
    static QString statusLine(bool detectionEnabled, const QDateTime &lastTrigger,
                              const QDateTime &now);
    Q_INVOKABLE QString statusLine(bool detectionEnabled, const QDateTime &lastTrigger) const
    {
        return statusLine(detectionEnabled, lastTrigger, QDateTime::currentDateTimeUtc());
    }
    // "N/M enabled", of every trigger kind.
    Q_INVOKABLE static QString triggerCount(const TriggerSettings &settings);
    // The USB row's "2 device rules"; empty without rules.
    Q_INVOKABLE static QString deviceRuleCount(int count);
    // A trigger row's detail: the action, then the rules and the note where there are any.
    Q_INVOKABLE static QString triggerDetail(const QString &action, const QString &rules,
                                             const QString &note);
    // The panel's line for the newest failed run: the action, how long ago in the status
    // line's minutes, and why.
    static QString lastFailure(const QString &action, const QString &failure, const QDateTime &when,
                               const QDateTime &now);
    Q_INVOKABLE QString lastFailure(const QString &action, const QString &failure,
                                    const QDateTime &when) const
    {
        return lastFailure(action, failure, when, QDateTime::currentDateTimeUtc());
    }
    // The tray icon's tooltip: the state a glance at the tray should tell, the most
    // pressing first (panic mode holds windows hidden; then paused; then no sensor). A
    // timed pause (pausedUntil valid) says when it ends, in the local time of day.
    static QString trayToolTip(bool detectionEnabled, bool panicActive, bool sensorRunning,
                               const QDateTime &pausedUntil = {});
};
