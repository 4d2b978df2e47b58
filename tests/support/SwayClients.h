/*
 * Launches window-opening helper processes and looks at the result by running swaymsg once per
 * question and parsing its JSON. views() flattens the layout tree through walk(), and view(),
 * focusedView() and waitForViews() search that flat list; the workspace queries ask for the list
 * of workspaces instead. Nothing is cached, so each call sees the state of that moment. The
 * queries are static and need no instance, while the object itself owns the started clients and
 * kills them when it goes.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// Real Wayland clients under the rig's sway, and sway's own view of them read with swaymsg,
// so the checks do not depend on the workspace code under test.
class SwayClients {
public:
    struct View {
        qint64 id = 0;
        QString appId;
        qint64 pid = 0;
        QString workspace;
        bool floating = false;
        bool focused = false;
        QRect rect;
    };

    SwayClients()
    {
        // swaymsg finds the compositor's socket through this variable.
        if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
            qFatal("sway is needed: run under the rig with NEEDS sway (Debian package sway)");
    }

    ~SwayClients()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    // A client with `count` windows of one app_id; waits until sway maps them all.
    QProcess *start(const QString &appId, int count = 1)
    {
        // Windows of the same app id from an earlier start() count too: with 2 there and count 1,
        // the wait is for 3.
        const qsizetype before = views(appId).size();
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(JOLTMATE_WAYLAND_WINDOW), {appId, QString::number(count)});
        if (!process->waitForStarted(5000))
            qFatal("the test client wayland-window did not start");
        m_processes.push_back(std::move(process));
        waitForViews(appId, before + count);
        return m_processes.back().get();
    }

    bool waitForViews(const QString &appId, qsizetype count)
    {
        // Each look runs a swaymsg process, so the whole wait can take longer than the 5 seconds
        // of pauses.
        for (int i = 0; i < 500; ++i) {
            if (views(appId).size() == count)
                return true;
            QTest::qWait(10);
        }
        qWarning("sway never showed %lld views of %s", qint64(count), qPrintable(appId));
        return false;
    }

    // Blocks until swaymsg exits. A missing program and one still running after 5 seconds both end
    // the test process. Output that is not JSON gives a null document, which the callers read as
    // an empty array or object.
    static QJsonDocument message(const QStringList &args)
    {
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-r")} + args);
        if (!swaymsg.waitForFinished(5000))
            qFatal("swaymsg is needed (Debian package sway)");
        return QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
    }

    static bool run(const QString &command)
    {
        // One command string can hold several commands, and sway answers with one result for each.
        // A single failure makes the whole call false, and so does an empty answer.
        const QJsonArray results = message({command}).array();
        for (const QJsonValue &r : results)
            if (!r.toObject().value(QLatin1String("success")).toBool())
                return false;
        return !results.isEmpty();
    }

    // Every view, in tree order, with the workspace that holds it.
    static QList<View> views(const QString &appId = QString())
    {
        QList<View> all;
        walk(message({QStringLiteral("-t"), QStringLiteral("get_tree")}).object(), QString(), false,
             &all);
        if (appId.isEmpty())
            return all;
        QList<View> matching;
        for (const View &v : all)
            if (v.appId == appId)
                matching << v;
        return matching;
    }

    // An unknown id gives a default View, whose id is 0.
    static View view(qint64 id)
    {
        for (const View &v : views())
            if (v.id == id)
                return v;
        return View{};
    }

    static QString focusedWorkspace()
    {
        for (const QJsonValue &w :
             message({QStringLiteral("-t"), QStringLiteral("get_workspaces")}).array())
            if (w.toObject().value(QLatin1String("focused")).toBool())
                return w.toObject().value(QLatin1String("name")).toString();
        return {};
    }

    static QStringList visibleWorkspaces()
    {
        QStringList names;
        for (const QJsonValue &w :
             message({QStringLiteral("-t"), QStringLiteral("get_workspaces")}).array())
            if (w.toObject().value(QLatin1String("visible")).toBool())
                names << w.toObject().value(QLatin1String("name")).toString();
        // Sorted by name, so that a comparison does not depend on the order in which sway lists
        // the workspaces.
        names.sort();
        return names;
    }

    static qint64 focusedView()
    {
        for (const View &v : views())
            if (v.focused)
                return v.id;
        return 0;
    }

private:
    // Depth-first: a view is added before its children. workspace and floating are passed by
    // value, so a change made here reaches the subtree but not the siblings.
    static void walk(const QJsonObject &node, QString workspace, bool floating, QList<View> *out)
    {
        if (node.value(QLatin1String("type")).toString() == QLatin1String("workspace"))
            workspace = node.value(QLatin1String("name")).toString();
        if (node.value(QLatin1String("pid")).toInteger() > 0) {
            View v;
            v.id = node.value(QLatin1String("id")).toInteger();
            v.appId = node.value(QLatin1String("app_id")).toString();
            // Xwayland windows have no app_id; their X11 class takes its place.
            if (v.appId.isEmpty())
                v.appId = node.value(QLatin1String("window_properties"))
                              .toObject()
                              .value(QLatin1String("class"))
                              .toString();
            v.pid = node.value(QLatin1String("pid")).toInteger();
            v.workspace = workspace;
            v.floating = floating;
            v.focused = node.value(QLatin1String("focused")).toBool();
            const QJsonObject r = node.value(QLatin1String("rect")).toObject();
            v.rect = QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                           r.value("height").toInt());
            *out << v;
        }
        for (const QJsonValue &c : node.value(QLatin1String("nodes")).toArray())
            walk(c.toObject(), workspace, floating, out);
        // Once true, the flag stays true for everything below, so a tiled child inside a floating
        // container is reported as floating as well.
        for (const QJsonValue &c : node.value(QLatin1String("floating_nodes")).toArray())
            walk(c.toObject(), workspace, true, out);
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};
