#include "Views/SettingsWindow.h"

#include "AppViewModel.h"
#include "Logging/LogStore.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Joltmate_ViewsPlugin)

Q_LOGGING_CATEGORY(lcSettingsWindow, "com.joltmate.SettingsWindow")

SettingsWindow::SettingsWindow(AppViewModel *viewModel, LogStore *logStore, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_logStore(logStore)
{}

SettingsWindow::~SettingsWindow()
{
    delete m_window;
}

bool SettingsWindow::open()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
        return true;
    }
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    QQmlComponent component(m_engine.get(),
                            QUrl(QStringLiteral("qrc:/qt/qml/Joltmate/Views/SettingsView.qml")));
    QObject *object = component.createWithInitialProperties({
        {QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_viewModel)},
        {QStringLiteral("logStore"), QVariant::fromValue<QObject *>(m_logStore)},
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
        Q_EMIT closed();
    });
    window->show();
    window->raise();
    window->requestActivate();
    return true;
}

void SettingsWindow::close()
{
    if (m_window)
        m_window->close();
}
