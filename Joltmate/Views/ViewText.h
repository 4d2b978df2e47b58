#pragma once

#include "Core/ActionType.h"
#include "Core/USBEventFilter.h"
#include "Platform/GuidanceTexts.h"

#include <QCoreApplication>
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
    // Where the log export is offered first: Joltmate-Logs.txt in the documents folder, or
    // in the home folder when there is no documents folder (a fresh account, a minimal
    // desktop without xdg-user-dirs).
    Q_PROPERTY(QUrl defaultExportUrl READ defaultExportUrl CONSTANT)
    Q_PROPERTY(QString exportFolder READ exportFolder CONSTANT)
    // The few texts whose macOS wording would be false here.
    Q_PROPERTY(QString slapTriggerSubtitle READ slapTriggerSubtitle CONSTANT)
    Q_PROPERTY(QString showDesktopDescription READ showDesktopDescription CONSTANT)
    Q_PROPERTY(QString lockScreenDescription READ lockScreenDescription CONSTANT)
    Q_PROPERTY(QString appleScriptWarning READ appleScriptWarning CONSTANT)
    Q_PROPERTY(QString scriptActionTitle READ scriptActionTitle CONSTANT)
    Q_PROPERTY(QString scriptCardSubtitle READ scriptCardSubtitle CONSTANT)
    Q_PROPERTY(QString emptyLogsExplanation READ emptyLogsExplanation CONSTANT)
    Q_PROPERTY(QString screenshotDescription READ screenshotDescription CONSTANT)
    Q_PROPERTY(QString windowControlTitle READ windowControlTitle CONSTANT)
    Q_PROPERTY(QString windowControlHelpButton READ windowControlHelpButton CONSTANT)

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
    // "HH:mm:ss" in the current time zone for today's entries; an older (or future) one
    // starts with its date, "yyyy-MM-dd HH:mm:ss", so a log over days does not repeat
    // times without saying which day.
    Q_INVOKABLE QString logTime(const QDateTime &time) const
    {
        return logTime(time, QDateTime::currentDateTime());
    }
    static QString logTime(const QDateTime &time, const QDateTime &now);
    // "0.43 g — would trigger at 0.20 g": a tested slap's peak against the threshold; a peak
    // not above it "would not trigger".
    Q_INVOKABLE QString slapTestLine(double peak, double threshold) const
    {
        const QString p = QString::asprintf("%.2f", peak);
        const QString t = QString::asprintf("%.2f", threshold);
        if (peak > threshold)
            //: The units stay with their numbers (no-break spaces).
            return tr("%1\u00a0g \u2014 would trigger at %2\u00a0g").arg(p, t);
        //: The units stay with their numbers (no-break spaces).
        return tr("%1\u00a0g \u2014 would not trigger at %2\u00a0g").arg(p, t);
    }
    // "1 log entry", "2 log entries"; with a filter, how many of them show.
    Q_INVOKABLE QString logCount(int total, int shown, bool filtering) const;
    // A local file path from a dialog's URL.
    Q_INVOKABLE QString localPath(const QUrl &url) const;
    Q_INVOKABLE QUrl fileUrl(const QString &path) const { return QUrl::fromLocalFile(path); }
    // A folder a chooser can start in: path itself when it is a folder, else the folder of
    // the file at path, when it exists; else the home folder.
    Q_INVOKABLE static QString startFolder(const QString &path);

    QString fixedFontFamily() const;
    QString systemFontFamily() const;
    QUrl appIconUrl() const;
    QUrl defaultExportUrl() const;
    QString exportFolder() const;
    QString slapTriggerSubtitle() const;
    QString showDesktopDescription() const;
    QString lockScreenDescription() const;
    QString appleScriptWarning() const;
    QString scriptActionTitle() const
    {
        return QCoreApplication::translate("ActionCatalog", GuidanceTexts::scriptActionTitle);
    }
    QString scriptCardSubtitle() const
    {
        return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::scriptCardSubtitle);
    }
    QString emptyLogsExplanation() const
    {
        return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::emptyLogsExplanation);
    }
    QString screenshotDescription() const
    {
        return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::screenshotDescription);
    }
    QString windowControlTitle() const
    {
        return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::windowControlTitle);
    }
    QString windowControlHelpButton() const
    {
        return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::windowControlHelpButton);
    }

private:
    static QString format(const char *pattern, double value);
};
