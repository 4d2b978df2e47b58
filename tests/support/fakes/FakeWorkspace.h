/*
 * Stands in for a desktop's applications and writes down what is asked of it. Applications made by
 * add() hold a pointer to the workspace's own journal, so their requests, the batched ones and the
 * opens land in one list in call order. A test sets the public fields to choose outcomes, then
 * reads the journal and the hidden flags.
 */
#pragma once

#include "Platform/Workspace.h"

#include <QStringList>

// An application whose requests are written to a shared journal as "<verb> <label>".
class FakeApplication : public RunningApplication {
public:
    FakeApplication(QStringList *journal, QString label, std::optional<QString> bundleID,
                    ActivationPolicy policy = ActivationPolicy::regular, bool hidden = false)
        : label(std::move(label)), bundleID(std::move(bundleID)), policy(policy), hidden(hidden),
          m_journal(journal)
    {}

    ActivationPolicy activationPolicy() const override { return policy; }
    bool isHidden() const override { return hidden; }
    std::optional<QString> bundleIdentifier() const override { return bundleID; }
    bool hide() override
    {
        *m_journal << QStringLiteral("hide ") + label;
        // A refused hide is still journalled and leaves the flag as it was, so an application
        // already hidden stays hidden although the call returns false.
        hidden = hidden || hideSucceeds;
        return hideSucceeds;
    }
    bool unhide() override
    {
        *m_journal << QStringLiteral("unhide ") + label;
        hidden = false;
        return true;
    }
    bool activate() override
    {
        *m_journal << QStringLiteral("activate ") + label;
        return true;
    }

    QString label;
    std::optional<QString> bundleID;
    ActivationPolicy policy;
    bool hidden;
    bool hideSucceeds = true;

private:
    // Borrowed, not owned: the journal must outlive every request made through this application,
    // including one whose shared pointer a test has kept.
    QStringList *m_journal;
};

class FakeWorkspace : public Workspace {
public:
    // The returned pointer shares the object in the list, so a test can change hideSucceeds or
    // hidden afterwards and the workspace sees it.
    std::shared_ptr<FakeApplication> add(QString label, std::optional<QString> bundleID,
                                         ActivationPolicy policy = ActivationPolicy::regular,
                                         bool hidden = false)
    {
        auto app = std::make_shared<FakeApplication>(&journal, std::move(label),
                                                     std::move(bundleID), policy, hidden);
        apps << app;
        return app;
    }

    RunningApplications runningApplications() override { return apps; }
    // An application with no bundle ID never matches, not even an empty identifier, because an
    // empty optional is unequal to any string.
    RunningApplications runningApplications(const QString &bundleIdentifier) override
    {
        RunningApplications matching;
        for (const auto &app : std::as_const(apps))
            if (app->bundleIdentifier() == bundleIdentifier)
                matching << app;
        return matching;
    }
    std::optional<QString> ownBundleIdentifier() const override { return own; }
    std::optional<QString> windowControlUnavailable() const override { return noControl; }
    QCoro::Task<OpenApplicationResult> openApplication(QString path) override
    {
        journal << QStringLiteral("open ") + path;
        // The request is journalled before the outcome is given, so an open that reports openError
        // leaves its line too.
        co_return OpenApplicationResult{openError};
    }

    // Batched, a panic run's hides (and its unhides and activations) reach the journal as
    // one request, "hide <label> <label>..." ("restore ..."), as a desktop that takes them
    // in one go would see them.
    QList<bool> hideEach(const RunningApplications &list) override
    {
        if (!batched)
            return Workspace::hideEach(list);
        QStringList labels;
        QList<bool> results;
        for (const auto &app : list) {
            // The cast is unchecked, so each entry must be a FakeApplication, as those from add()
            // are.
            auto *fake = static_cast<FakeApplication *>(app.get());
            labels << fake->label;
            fake->hidden = fake->hidden || fake->hideSucceeds;
            results << fake->hideSucceeds;
        }
        // Refusals show only in the results, which keep the list's order: for a and b with b
        // refusing, the journal gets "hide a b" and the caller {true, false}.
        journal << QStringLiteral("hide ") + labels.join(u' ');
        return results;
    }
    void unhideAndActivateEach(const RunningApplications &list) override
    {
        if (!batched)
            return Workspace::unhideAndActivateEach(list);
        QStringList labels;
        for (const auto &app : list) {
            auto *fake = static_cast<FakeApplication *>(app.get());
            labels << fake->label;
            fake->hidden = false;
        }
        journal << QStringLiteral("restore ") + labels.join(u' ');
    }

    RunningApplications apps;
    bool batched = false;
    std::optional<QString> own = QStringLiteral("joltmate");
    std::optional<QString> openError;
    std::optional<QString> noControl;
    QStringList journal;
};
