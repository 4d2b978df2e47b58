#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What one check for updates found, with the sentence to show the user.
struct UpdateCheckResult {
    enum class Kind { newerVersion, upToDate, notConfigured, failed };

    Kind kind = Kind::failed;
    // Asked for from the panel; automatic checks show only a newer version.
    bool requestedByUser = false;
    QString message;
    // For a newer version: its number, release page and notes.
    QString version;
    QUrl releasePage;
    QString notes;
};

// Tells the user when a newer Joltmate exists. It only reads a small feed: it never
// downloads or runs code, an installed package is updated by the system's package manager.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)

public:
    using QObject::QObject;

    virtual bool isConfigured() const = 0;
    // Automatic checks: one now when due, then at most once a day.
    virtual void start() = 0;
    // A check asked for by the user: always runs, and its result is always shown.
    Q_INVOKABLE virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void checkFinished(const UpdateCheckResult &result);
};
