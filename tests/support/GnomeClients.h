#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// Real clients under the rig's GNOME Shell (Qt and GTK on Wayland, xterm through
// Xwayland), and the Shell's own view of them, read through org.gnome.Shell.Eval (the rig's
// unsafe-mode extension opens it), not through the extension under test.
class GnomeClients {
public:
    struct Window {
        quint64 id = 0;
        QString appId; // the Wayland app_id or X11 class
        qint64 pid = 0;
        bool minimized = false;
        bool focused = false;
    };

    GnomeClients()
    {
        if (!eval(QStringLiteral("1")))
            qFatal("GNOME Shell's Eval does not answer: run under the rig with NEEDS gnome "
                   "(Debian package gnome-shell) and the unsafe-mode test extension");
        // GNOME starts in the overview, where new windows take no focus.
        for (int i = 0; i < 300 && eval("Main.overview.visible") != "false"; ++i) {
            eval("Main.overview.hide()");
            QTest::qWait(10);
        }
    }

    ~GnomeClients()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(2000);
        }
        // Gone from the Shell too, so that the next case starts from an empty desktop.
        for (int i = 0; i < 300 && !windows().isEmpty(); ++i)
            QTest::qWait(10);
    }

    // The result of a script in the Shell, or nullopt when it failed.
    static std::optional<QString> eval(const QString &script)
    {
        QDBusMessage call = QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell",
                                                           "org.gnome.Shell", "Eval");
        call << script;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        if (reply.type() == QDBusMessage::ErrorMessage || !reply.arguments().value(0).toBool()) {
            qWarning("Eval failed: %s %s", qPrintable(reply.errorMessage()),
                     qPrintable(reply.arguments().value(1).toString()));
            return std::nullopt;
        }
        return reply.arguments().value(1).toString();
    }

    // A Qt client with count windows.
    QProcess *start(const QString &appId, int count = 1)
    {
        return launch(QStringLiteral(JOLTMATE_WAYLAND_WINDOW), {appId, QString::number(count)},
                      appId, count);
    }

    QProcess *startGtk(const QString &appId)
    {
        return launch(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(JOLTMATE_GTK_WINDOW), appId}, appId, 1);
    }

    // An X11 client through Xwayland; its class is the app id.
    QProcess *startXterm(const QString &wmClass)
    {
        return launch(QStringLiteral("xterm"), {QStringLiteral("-class"), wmClass}, wmClass, 1);
    }

    bool waitForWindows(const QString &appId, qsizetype count)
    {
        for (int i = 0; i < 500; ++i) {
            if (windows(appId).size() == count)
                return true;
            QTest::qWait(10);
        }
        qWarning("GNOME Shell never showed %lld windows of %s", qint64(count), qPrintable(appId));
        return false;
    }

    static QList<Window> windows(const QString &appId = QString())
    {
        const std::optional<QString> json = eval(QStringLiteral(
            "global.display.list_all_windows()"
            ".filter(w => !w.is_override_redirect() &&"
            " w.get_window_type() !== Meta.WindowType.OVERRIDE_OTHER).map(w => ({id: w.get_id(),"
            " appId: w.get_wm_class(), pid: w.get_pid(), minimized: w.minimized,"
            " focused: w.has_focus()}))"));
        if (!json)
            qFatal("cannot read GNOME Shell's windows");
        QList<Window> result;
        // Eval answers the script's value as JSON.
        const QJsonArray list = QJsonDocument::fromJson(json->toUtf8()).array();
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            Window w{quint64(o.value("id").toDouble()), o.value("appId").toString(),
                     o.value("pid").toInteger(), o.value("minimized").toBool(),
                     o.value("focused").toBool()};
            if (appId.isEmpty() || w.appId == appId)
                result << w;
        }
        return result;
    }

    static Window only(const QString &appId)
    {
        const QList<Window> w = windows(appId);
        if (w.size() != 1)
            qWarning("%lld windows of %s", qint64(w.size()), qPrintable(appId));
        return w.value(0);
    }

    // As the user would: from the Shell itself.
    static bool minimize(const QString &appId)
    {
        return eval(QStringLiteral("global.display.list_all_windows().filter(w => "
                                   "w.get_wm_class() === %1).forEach(w => w.minimize())")
                        .arg(literal(appId)))
            .has_value();
    }

    static QString focusedAppId()
    {
        for (const Window &w : windows())
            if (w.focused)
                return w.appId;
        return {};
    }

    static QString literal(const QString &text)
    {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

private:
    QProcess *launch(const QString &program, const QStringList &arguments, const QString &appId,
                     int count)
    {
        const qsizetype before = windows(appId).size();
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        if (!process->waitForStarted(5000))
            qFatal("the test client %s did not start", qPrintable(program));
        m_processes.push_back(std::move(process));
        waitForWindows(appId, before + count);
        return m_processes.back().get();
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};
