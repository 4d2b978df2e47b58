#include "Views/SourceStatus.h"

#include "App/AppViewModel.h"

#include <QCoreApplication>
#include <QTimer>

SourceStatus::SourceStatus(QObject *parent) : QObject(parent) {}

QObject *SourceStatus::viewModel() const
{
    return m_viewModel;
}

void SourceStatus::setViewModel(QObject *viewModel)
{
    // An object of another type casts to null and is treated as no view model at all.
    auto *model = qobject_cast<AppViewModel *>(viewModel);
    if (model == m_viewModel)
        return;
    m_viewModel = model;
    // Rewired before the signal goes out, so its listeners already read the new model's text.
    rewire();
    Q_EMIT viewModelChanged();
}

void SourceStatus::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    rewire();
    Q_EMIT kindChanged();
}

TriggerSource *SourceStatus::trigger() const
{
    return m_viewModel ? m_viewModel->triggerSource(m_kind) : nullptr;
}

void SourceStatus::rewire()
{
    // Without this, a source that is no longer chosen would go on causing refreshes, and repeated
    // rewiring would stack up connections.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (TriggerSource *source = trigger()) {
        m_connections << connect(source, &TriggerSource::isActiveChanged, this,
                                 &SourceStatus::refresh);
        // The switch is written before the engine starts or stops the sources: read the
        // outcome on the next turn.
        m_connections << connect(m_viewModel->config(), &AppConfig::detectionEnabledChanged, this,
                                 [this] { QTimer::singleShot(0, this, &SourceStatus::refresh); });
    }
    // Needed without a source too: it then resets the flag to false and the text to empty.
    refresh();
}

void SourceStatus::refresh()
{
    TriggerSource *source = trigger();
    bool running = false;
    QString text;
    if (source) {
        running = source->isActive();
        text = describe(m_viewModel->config()->detectionEnabled(), running,
                        source->statusDescription(), source->notRunningHint());
    }
    if (running == m_running && text == m_text)
        return;
    m_running = running;
    m_text = text;
    Q_EMIT changed();
}

QString SourceStatus::describe(bool detectionEnabled, bool running, const QString &description,
                               const QString &hint)
{
    if (running)
        //: %1 describes the device or source that runs.
        return tr("Running: %1").arg(description);
    if (!detectionEnabled)
        return tr("Not running: detection is off.");
    // A reason of the trigger's own, in the user's language where it is one of the known
    // ones; a device's own words stay as they are.
    QString line = tr("Not running: %1")
                       .arg(QCoreApplication::translate("GuidanceTexts", description.toUtf8()));
    // A device that is there but not readable: say how to get access.
    if (!hint.isEmpty())
        line += u' ' + QCoreApplication::translate("GuidanceTexts", hint.toUtf8());
    return line;
}
