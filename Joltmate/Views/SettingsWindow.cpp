#include "Views/SettingsWindow.h"

#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Platform/MappedPages.h"
#include "Views/QuickRenderer.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickWindow>

Q_IMPORT_QML_PLUGIN(Joltmate_ViewsPlugin)

Q_LOGGING_CATEGORY(lcSettingsWindow, "com.joltmate.SettingsWindow")

SettingsWindow::SettingsWindow(AppViewModel *viewModel, LogStore *logStore, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_logStore(logStore)
{}

SettingsWindow::~SettingsWindow()
{
    // A window destroyed while shown hides itself on the way: that is no closing.
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        delete m_window;
    }
}

bool SettingsWindow::open()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
        return true;
    }
    // The library pages mapped before the window first opened: on closing, the others are
    // what the window read in. Taken once, before the first opening.
    if (m_residentBeforeOpen.isEmpty())
        m_residentBeforeOpen = MappedPages::residentFilePages();
    if (!m_engine) {
        QuickRenderer::chooseBeforeFirstWindow();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    QQmlComponent component(m_engine.get(),
                            QUrl(QStringLiteral("qrc:/qt/qml/Joltmate/Views/SettingsView.qml")));
    // Qt 6.4 crashes when asked to create a component that failed to load.
    if (!component.isReady()) {
        qCCritical(lcSettingsWindow, "Cannot load the settings window: %s",
                   qPrintable(component.errorString()));
        return false;
    }
    QObject *object = component.createWithInitialProperties({
        {QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_viewModel)},
        {QStringLiteral("logStore"), QVariant::fromValue<QObject *>(m_logStore)},
        {QStringLiteral("hasTray"), m_hasTray},
    });
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCCritical(lcSettingsWindow, "Cannot create the settings window: %s",
                   qPrintable(component.errorString()));
        delete object;
        return false;
    }
    m_window = window;
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible || window != m_window)
            return;
        m_window = nullptr;
        window->deleteLater();
        // The engine goes too, after the window (deletions run in posting order): its type
        // caches are most of what an opened window leaves behind, and building it again
        // costs little.
        m_engine.release()->deleteLater();
        // Deferred deletions run in posting order: this one runs when both are gone.
        auto *release = new QObject(this);
        connect(release, &QObject::destroyed,
                [before = m_residentBeforeOpen] { MappedPages::releaseSince(before); });
        release->deleteLater();
        Q_EMIT closed();
    });
    window->show();
    window->raise();
    window->requestActivate();
    return true;
}

void SettingsWindow::setHasTray(bool hasTray)
{
    m_hasTray = hasTray;
    if (m_window)
        m_window->setProperty("hasTray", hasTray);
}

void SettingsWindow::close()
{
    if (m_window)
        m_window->close();
}
