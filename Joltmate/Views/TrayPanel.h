#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppViewModel;
class Permissions;
class QQmlEngine;
class QQuickView;
class Updater;

// The tray panel's window: created with the QML engine on the first open, then kept hidden
// between opens so later ones are quick. The panel itself keeps no state; this host offers
// it the actions of the window system (open settings, dismiss, quit).
class TrayPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tray creates the panel's host")
    // When the panel last opened: its time-derived texts are computed then.
    Q_PROPERTY(QDateTime openedAt READ openedAt NOTIFY openedAtChanged)
    // Whether a contact address is configured; without one the panel offers no Contact.
    Q_PROPERTY(bool hasContact READ hasContact CONSTANT)

public:
    // permissions may be null: the slap row then names no accelerometer state.
    TrayPanel(AppViewModel *viewModel, Updater *updater, Permissions *permissions = nullptr,
              QObject *parent = nullptr);
    ~TrayPanel() override;

    // Opens next to the icon (its geometry, or the pointer when the tray reports none),
    // kept inside the screen's available area; closes an open panel.
    void toggle(const QRect &iconGeometry);
    void open(const QRect &iconGeometry);
    bool isOpen() const;
    QQuickView *view() const { return m_view.get(); }
    QDateTime openedAt() const { return m_openedAt; }
    bool hasContact() const;
    // Why the slap source is not running when detection is on, "" otherwise.
    QString slapSourceNote() const;
    // The same for any trigger kind's source; bound to openedAt, so read at each open.
    Q_INVOKABLE QString sourceNote(const QString &kind) const;

    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openContact();
    Q_INVOKABLE void quit();

Q_SIGNALS:
    void openedAtChanged();
    void settingsRequested();
    // The panel's first frame after an open, for the benchmarks.
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool create();
    void place(const QRect &iconGeometry);

    AppViewModel *m_viewModel;
    Updater *m_updater;
    Permissions *m_permissions;
    std::unique_ptr<QQuickView> m_view;
    // Where the icon was at the last open: the panel is placed against it again whenever
    // its size changes (the panic banner appearing while it is open).
    QRect m_iconGeometry;
    QDateTime m_openedAt;
    bool m_wasActive = false;
    bool m_firstFrameAwaited = false;
    // From the open request to the first frame: the panel's latency, in the debug log.
    QElapsedTimer m_openClock;
    QElapsedTimer m_shownClock;
};
