#pragma once

#include "Platform/Linux/Windows/X11/X11Connection.h"

#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// Real X clients for the desktop tests, read back with plain property requests so the
// checks do not depend on the workspace code under test.
class X11Clients {
public:
    X11Clients()
    {
        QString error;
        m_x = X11Connection::open(&error);
        if (!m_x)
            qFatal("X11 is needed (run under the rig with NEEDS x11; install xvfb and "
                   "openbox): %s",
                   qPrintable(error));
        waitForWindowManager();
    }

    ~X11Clients()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    // An xterm that idles, with its own WM_CLASS class (and instance name, when given);
    // returns its process.
    QProcess *startXterm(const QString &wmClass, bool iconic = false,
                         const QString &instance = QString())
    {
        auto process = std::make_unique<QProcess>();
        QStringList args{QStringLiteral("-class"), wmClass, QStringLiteral("-geometry"),
                         QStringLiteral("40x10")};
        if (!instance.isEmpty())
            args << QStringLiteral("-name") << instance;
        if (iconic)
            args << QStringLiteral("-iconic");
        args << QStringLiteral("-e") << QStringLiteral("sleep") << QStringLiteral("600");
        // The umockdev preload of a test would redirect the terminal's /dev/ptmx.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LD_PRELOAD"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral("xterm"), args);
        if (!process->waitForStarted(5000))
            qFatal("xterm is needed: install the Debian package xterm");
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    QList<uint32_t> clients()
    {
        xcb_connection_t *c = m_x->xcb();
        return takeProperty(c, requestProperty(c, m_x->root(), m_x->ewmh()->_NET_CLIENT_LIST))
            .values32();
    }

    uint32_t pidOf(uint32_t window)
    {
        xcb_connection_t *c = m_x->xcb();
        return takeProperty(c, requestProperty(c, window, m_x->ewmh()->_NET_WM_PID))
            .first32()
            .value_or(0);
    }

    QByteArray wmClassOf(uint32_t window)
    {
        xcb_connection_t *c = m_x->xcb();
        return takeProperty(c, requestProperty(c, window, XCB_ATOM_WM_CLASS)).strings().value(1);
    }

    int windowsOfClass(const QByteArray &wmClass)
    {
        int count = 0;
        for (const uint32_t w : clients())
            count += wmClassOf(w) == wmClass ? 1 : 0;
        return count;
    }

    uint32_t windowOfClass(const QByteArray &wmClass)
    {
        for (const uint32_t w : clients())
            if (wmClassOf(w) == wmClass)
                return w;
        return 0;
    }

    // The managed window of a process, or 0 while it has none yet.
    uint32_t windowOf(qint64 pid)
    {
        for (const uint32_t w : clients())
            if (pidOf(w) == uint32_t(pid))
                return w;
        return 0;
    }

    uint32_t waitForWindow(qint64 pid)
    {
        uint32_t w = 0;
        for (int i = 0; i < 500 && !(w = windowOf(pid)); ++i)
            QTest::qWait(20);
        return w;
    }

    // WM_STATE: 1 normal, 3 iconic, 0 when unknown.
    uint32_t wmState(uint32_t window)
    {
        xcb_connection_t *c = m_x->xcb();
        return takeProperty(c, requestProperty(c, window, m_x->wmState())).first32().value_or(0);
    }

    bool isIconic(uint32_t window) { return wmState(window) == 3; }

    uint32_t activeWindow()
    {
        xcb_connection_t *c = m_x->xcb();
        return takeProperty(c, requestProperty(c, m_x->root(), m_x->ewmh()->_NET_ACTIVE_WINDOW))
            .first32()
            .value_or(0);
    }

    std::optional<uint32_t> rootProperty(xcb_atom_t atom)
    {
        xcb_connection_t *c = m_x->xcb();
        return takeProperty(c, requestProperty(c, m_x->root(), atom)).first32();
    }

    uint32_t showingDesktop()
    {
        return rootProperty(m_x->ewmh()->_NET_SHOWING_DESKTOP).value_or(0);
    }

    void iconify(uint32_t window)
    {
        m_x->sendRootMessage(window, m_x->wmChangeState(), 3);
        m_x->flush();
    }

private:
    // The rig's check passes once openbox has claimed the screen, but for a while after
    // that openbox drops map requests and client messages it receives during its start:
    // wait until a probe window of ours is really managed.
    void waitForWindowManager()
    {
        xcb_connection_t *c = m_x->xcb();
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, m_x->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (int attempt = 0; attempt < 50 && wmState(probe) == 0; ++attempt) {
            xcb_map_window(c, probe);
            m_x->flush();
            for (int i = 0; i < 20 && wmState(probe) == 0; ++i)
                QTest::qWait(10);
        }
        if (wmState(probe) == 0)
            qFatal("the window manager never managed a window (openbox is needed)");
        xcb_destroy_window(c, probe);
        m_x->flush();
    }

    std::shared_ptr<X11Connection> m_x;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
