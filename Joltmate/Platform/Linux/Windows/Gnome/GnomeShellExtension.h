#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// Joltmate's own GNOME Shell extension (packaging/gnome-shell), reached over the session
// bus under GNOME Shell's name. GNOME offers no other way to list, minimise or raise other
// applications' windows on Wayland. The extension answers only the owner of Joltmate's bus
// name, so every call goes over the connection that owns it (DBusBuses' session one).
class GnomeShellExtension {
public:
    static constexpr auto uuid = "joltmate@joltmate.com";
    static constexpr auto service = "org.gnome.Shell";
    static constexpr auto path = "/com/joltmate/GnomeShell";
    static constexpr auto interface = "com.joltmate.GnomeShell";
    // The Shell answers at once; a hung Shell must not hold the main thread for long.
    static constexpr std::chrono::milliseconds callTimeout{2000};
    // After a call went unanswered, calls fail at once for this long: a panic run with many
    // applications must not wait on a hung Shell for each of them.
    static constexpr std::chrono::milliseconds quietAfterTimeout{10000};

    // mutter's MetaWindowType values that matter here.
    enum WindowType : uint32_t { normalType = 0, desktopType = 1, dockType = 2, dialogType = 3 };

    struct Window {
        quint64 id = 0;
        QString appId;   // Shell.WindowTracker's: a desktop-file id, or "window:N" when none
        QString wmClass; // the Wayland app_id, or the X11 class
        QString gtkApplicationId;
        QString sandboxedAppId;
        uint32_t pid = 0;
        bool minimized = false;
        int workspace = -1;
        bool skipTaskbar = false;
        uint32_t type = normalType;
        bool x11 = false;
        bool focused = false;
        uint32_t userTime = 0;
    };

    // Nullptr with *error set when there is no session bus or GNOME Shell is not on it.
    // The extension itself may come and go while the Shell runs (the user turns it off,
    // the lock screen disables extensions): each call finds out.
    static std::shared_ptr<GnomeShellExtension> connect(QString *error);
    GnomeShellExtension(const GnomeShellExtension &) = delete;
    GnomeShellExtension &operator=(const GnomeShellExtension &) = delete;

    // The extension's interface version, or nullopt with *error set when it does not
    // answer (not installed, not enabled yet, or GNOME loads it only at the next login).
    std::optional<uint32_t> version(QString *error);

    // Each returns nullopt with *error set when the call failed or was refused.
    std::optional<QList<Window>> listWindows(QString *error);
    // The ids actually changed.
    std::optional<QList<quint64>> minimize(const QList<quint64> &ids, QString *error);
    std::optional<QList<quint64>> unminimize(const QList<quint64> &ids, QString *error);
    // Raises the most recently used of ids; answers its id, 0 when none exists.
    std::optional<quint64> activate(const QList<quint64> &ids, QString *error);
    std::optional<bool> showingDesktop(QString *error);
    // Answers whether the desktop shows afterwards.
    std::optional<bool> showDesktop(bool show, QString *error);

    int roundTrips() const { return m_roundTrips; }
    // The connection the calls go over, for the Shell's own interfaces.
    QDBusConnection bus() const { return m_bus; }

private:
    explicit GnomeShellExtension(QDBusConnection bus);
    std::optional<QVariant> property(const QString &name, QString *error);
    std::optional<QVariantList> call(const QString &method, const QVariantList &arguments,
                                     QString *error);

    QDBusConnection m_bus;
    int m_roundTrips = 0;
    QElapsedTimer m_sinceTimeout;
};
