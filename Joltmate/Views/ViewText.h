#pragma once

#include "Core/ActionType.h"
#include "Core/USBEventFilter.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppConfig;

// The texts the settings window computes from settings and time. Pure functions, so the
// views only bind to them and the tests read them in tables.
class ViewText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fixedFontFamily READ fixedFontFamily CONSTANT)
    Q_PROPERTY(QString systemFontFamily READ systemFontFamily CONSTANT)
    // The installed application icon, empty when there is none.
    Q_PROPERTY(QUrl appIconUrl READ appIconUrl CONSTANT)
    // Where the log export is offered first: Joltmate-Logs.txt in the documents folder.
    Q_PROPERTY(QUrl defaultExportUrl READ defaultExportUrl CONSTANT)
    // The few texts whose macOS wording would be false here.
    Q_PROPERTY(QString slapTriggerSubtitle READ slapTriggerSubtitle CONSTANT)
    Q_PROPERTY(QString showDesktopDescription READ showDesktopDescription CONSTANT)
    Q_PROPERTY(QString lockScreenDescription READ lockScreenDescription CONSTANT)
    Q_PROPERTY(QString appleScriptWarning READ appleScriptWarning CONSTANT)

public:
    using QObject::QObject;

    static QString heroSubtitle(bool detectionEnabled, const QDateTime &lastTrigger,
                                const QDateTime &now);
    static QString actionTitle(ActionType type);
    static QString filterTitle(USBEventFilter filter);
    // The order of both action pickers.
    static QList<ActionType> actionPickerOrder();
    static bool isConfigured(ActionType type, const AppConfig &config);
    // The configuration alert's message for a newly picked kind, or "" for none.
    static QString actionValidation(ActionType type, const AppConfig &config);
    // The application's name for the Open App row: the desktop entry's Name= when it has
    // one, else the file name without its extension; "" for no path.
    static QString applicationName(const QString &path);

    Q_INVOKABLE QString heroSubtitle(bool detectionEnabled, const QDateTime &lastTrigger) const
    {
        return heroSubtitle(detectionEnabled, lastTrigger, QDateTime::currentDateTimeUtc());
    }
    Q_INVOKABLE QString actionTitle(int type) const;
    Q_INVOKABLE QString actionSymbol(int type) const;
    // The Actions tab's card components (Views/Actions/), in the tab's order.
    Q_INVOKABLE QVariantList actionCards() const;
    Q_INVOKABLE QString filterTitle(int filter) const;
    // Every trigger kind, in the catalog's order: {kind, title, symbol, card}.
    Q_INVOKABLE QVariantList triggerKinds() const;
    Q_INVOKABLE QVariantList actionPickerValues() const;
    Q_INVOKABLE QVariantList filterValues() const;
    Q_INVOKABLE bool isConfigured(int type, QObject *config) const;
    Q_INVOKABLE QString actionValidation(int type, QObject *config) const;
    Q_INVOKABLE QString applicationNameOf(const QString &path) const
    {
        return applicationName(path);
    }
    // The desktop-file id of a chosen application, "" for a plain executable.
    Q_INVOKABLE QString applicationIdentifier(const QString &path) const;
    Q_INVOKABLE QString sensitivityValue(double g) const { return format("%.2fg", g); }
    Q_INVOKABLE QString cooldownValue(double s) const { return format("%.1fs", s); }
    Q_INVOKABLE QString sensitivityBadge(double g) const
    {
        //: %1 is the threshold in g, as "0.20g".
        return tr("Sensitivity %1").arg(format("%.2fg", g));
    }
    Q_INVOKABLE QString cooldownBadge(double s) const
    {
        //: %1 is the time in seconds, as "0.5s".
        return tr("Cooldown %1").arg(format("%.1fs", s));
    }
    // "HH:mm:ss" in the current locale and time zone.
    Q_INVOKABLE QString logTime(const QDateTime &time) const;
    // A local file path from a dialog's URL.
    Q_INVOKABLE QString localPath(const QUrl &url) const;

    QString fixedFontFamily() const;
    QString systemFontFamily() const;
    QUrl appIconUrl() const;
    QUrl defaultExportUrl() const;
    QString slapTriggerSubtitle() const;
    QString showDesktopDescription() const;
    QString lockScreenDescription() const;
    QString appleScriptWarning() const;

private:
    static QString format(const char *pattern, double value);
};
