#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// How an application takes part in the desktop; the numeric values are the ones callers
// compare with (regular is 0).
enum class ActivationPolicy {
    regular = 0,
    accessory = 1,
    prohibited = 2,
};

// One running instance of an application, as seen when the snapshot was taken.
class RunningApplication {
public:
    virtual ~RunningApplication() = default;

    virtual ActivationPolicy activationPolicy() const = 0;
    virtual bool isHidden() const = 0;
    virtual std::optional<QString> bundleIdentifier() const = 0;
    // Each returns whether the request was handed over.
    virtual bool hide() = 0;
    virtual bool unhide() = 0;
    virtual bool activate() = 0;
};

using RunningApplications = QList<std::shared_ptr<RunningApplication>>;

// The outcome of an open request: empty on success, else the readable failure.
struct OpenApplicationResult {
    std::optional<QString> errorDescription;
    bool succeeded() const { return !errorDescription; }
};

// The running applications of the user's session and the means to open one.
class Workspace {
public:
    virtual ~Workspace() = default;

    // In the order the desktop knows them, oldest first.
    virtual RunningApplications runningApplications() = 0;
    virtual RunningApplications runningApplications(const QString &bundleIdentifier) = 0;
    // One lookup per identifier, answered in the same order. A workspace may send every
    // lookup before it waits for the first answer; by default they run one after another.
    virtual QList<RunningApplications>
    lookUpRunningApplications(const QStringList &bundleIdentifiers)
    {
        QList<RunningApplications> answers;
        for (const QString &id : bundleIdentifiers)
            answers << runningApplications(id);
        return answers;
    }
    // For a workspace that lists every application in one go: the applications of `all`
    // that carry each identifier, in the order asked.
    static QList<RunningApplications> byIdentifier(const RunningApplications &all,
                                                   const QStringList &bundleIdentifiers)
    {
        QList<RunningApplications> answers(bundleIdentifiers.size());
        for (qsizetype i = 0; i < bundleIdentifiers.size(); ++i)
            for (const auto &app : all)
                if (app->bundleIdentifier() == bundleIdentifiers[i])
                    answers[i] << app;
        return answers;
    }
    // hide() on each application in turn, one result each; a workspace may hand every
    // request to the desktop in one go, as long as the outcome is the same.
    virtual QList<bool> hideEach(const RunningApplications &apps)
    {
        QList<bool> results;
        for (const auto &app : apps)
            results << app->hide();
        return results;
    }
    // unhide() then activate() on each application in turn, the last one ending in front;
    // the same freedom to hand everything over in one go.
    virtual void unhideAndActivateEach(const RunningApplications &apps)
    {
        for (const auto &app : apps) {
            app->unhide();
            app->activate();
        }
    }
    // Why other applications' windows cannot be hidden or raised in this session; empty
    // where they can.
    virtual std::optional<QString> windowControlUnavailable() const { return std::nullopt; }
    // This program's own identifier; its own windows report it as theirs.
    virtual std::optional<QString> ownBundleIdentifier() const = 0;
    // Launches the application at path, or brings it to the front when it already runs;
    // completes once it has been launched or activated.
    virtual QCoro::Task<OpenApplicationResult> openApplication(QString path) = 0;
};
