/*
 * Starts helper processes that open windows, then asks the compositor through a script which
 * windows it has. Queries go through windows(), which runs the script afresh and keeps no copy;
 * waitForWindows(), only() and activeAppId() are built on it. start() waits for the new windows to
 * be listed before it returns, and the destructor kills what was launched. The scripts share one
 * connection made in the constructor, which ends the process if there is none.
 */
#pragma once

#include "Platform/Linux/Windows/KWin/KWinScripts.h"

#include <QJsonArray>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// Real Wayland clients under the rig's KWin, and KWin's own view of them, read by a script
// of the test's own (not the workspace code under test).
class KWinClients {
public:
    // windows() fills this by position, so the order of the fields must match its initializer.
    struct Window {
        QString id;
        QString appId;
        qint64 pid = 0;
        bool minimized = false;
        bool active = false;
    };

    KWinClients()
    {
        QString error;
        m_scripts = KWinScripts::connect(&error);
        if (!m_scripts)
            qFatal("KWin is needed: run under the rig with NEEDS kwin (Debian package "
                   "kwin-wayland): %s",
                   qPrintable(error));
    }

    ~KWinClients()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    QProcess *start(const QString &appId, int count = 1)
    {
        // Counted first because windows of this app id may already be open: with 1 open and count
        // 2, the wait is for 3.
        const qsizetype before = windows(appId).size();
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(JOLTMATE_WAYLAND_WINDOW), {appId, QString::number(count)});
        if (!process->waitForStarted(5000))
            qFatal("the test client wayland-window did not start");
        // Ownership moves into the list before the wait; the returned pointer stays valid while
        // the list grows, until the destructor runs.
        m_processes.push_back(std::move(process));
        waitForWindows(appId, before + count);
        return m_processes.back().get();
    }

    bool waitForWindows(const QString &appId, qsizetype count)
    {
        // 500 pauses of 10 ms make about 5 seconds, plus the time the scripts take. The count must
        // match exactly, so a surplus window fails the wait too.
        for (int i = 0; i < 500; ++i) {
            if (windows(appId).size() == count)
                return true;
            QTest::qWait(10);
        }
        qWarning("KWin never showed %lld windows of %s", qint64(count), qPrintable(appId));
        return false;
    }

    QList<Window> windows(const QString &appId = QString())
    {
        QString error;
        const std::optional<QJsonDocument> list = m_scripts->run(
            QStringLiteral("var out = []; var cs = workspace.clientList();\n"
                           "for (var i = 0; i < cs.length; ++i)\n"
                           "    out.push({id: cs[i].internalId.toString(),\n"
                           "              appId: cs[i].desktopFileName, pid: cs[i].pid,\n"
                           "              minimized: cs[i].minimized,\n"
                           "              active: workspace.activeClient === cs[i]});\n"
                           "answer(out);"),
            QJsonObject(), &error);
        if (!list)
            qFatal("cannot read KWin's windows: %s", qPrintable(error));
        QList<Window> result;
        for (const QJsonValue &v : list->array()) {
            const QJsonObject o = v.toObject();
            Window w{o.value("id").toString(), o.value("appId").toString(),
                     o.value("pid").toInteger(), o.value("minimized").toBool(),
                     o.value("active").toBool()};
            if (appId.isEmpty() || w.appId == appId)
                result << w;
        }
        return result;
    }

    // Without a match this warns and returns a default Window with pid 0; with several it warns
    // and returns the first.
    Window only(const QString &appId)
    {
        const QList<Window> w = windows(appId);
        if (w.size() != 1)
            qWarning("%lld windows of %s", qint64(w.size()), qPrintable(appId));
        return w.value(0);
    }

    // True tells that the script ran, not that a window matched. The app id travels as request
    // data, so it needs no quoting inside the script.
    bool minimize(const QString &appId)
    {
        QString error;
        return m_scripts
            ->run(QStringLiteral("var cs = workspace.clientList();\n"
                                 "for (var i = 0; i < cs.length; ++i)\n"
                                 "    if (cs[i].desktopFileName === request.appId)\n"
                                 "        cs[i].minimized = true;\n"
                                 "answer([]);"),
                  QJsonObject{{"appId", appId}}, &error)
            .has_value();
    }

    QString activeAppId()
    {
        for (const Window &w : windows())
            if (w.active)
                return w.appId;
        return {};
    }

private:
    std::shared_ptr<KWinScripts> m_scripts;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
