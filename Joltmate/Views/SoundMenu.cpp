#include "Views/SoundMenu.h"

#include "Actions/SoundAction.h"
#include "App/AppViewModel.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// The names of the sounds Joltmate ships, for translation; a sound the user adds to the
// folder keeps the name its file gives it.
[[maybe_unused]] const char *const shippedSoundNames[] = {
    QT_TRANSLATE_NOOP("BundledSound", "Alert"), QT_TRANSLATE_NOOP("BundledSound", "Camera Shutter"),
    QT_TRANSLATE_NOOP("BundledSound", "Chime"), QT_TRANSLATE_NOOP("BundledSound", "Knock"),
    QT_TRANSLATE_NOOP("BundledSound", "Pop"),   QT_TRANSLATE_NOOP("BundledSound", "Siren")};

// The pointer is taken by value, so the coroutine's frame keeps the action alive until the awaited
// run ends.
QCoro::Task<> playOnce(std::shared_ptr<SoundAction> action)
{
    [[maybe_unused]] const ActionResult result = co_await action->execute(
        TriggerEvent{TriggerType::slap, QDateTime::currentDateTimeUtc(), {}});
}

} // namespace

SoundMenu::SoundMenu(QObject *parent) : QObject(parent) {}

QObject *SoundMenu::viewModel() const
{
    return m_viewModel;
}

void SoundMenu::setViewModel(QObject *viewModel)
{
    auto *model = qobject_cast<AppViewModel *>(viewModel);
    if (model == m_viewModel)
        return;
    m_viewModel = model;
    Q_EMIT viewModelChanged();
}

QStringList SoundMenu::names() const
{
    QStringList names;
    for (const BundledSound &sound : m_sounds)
        names.append(QCoreApplication::translate("BundledSound", sound.displayName().toUtf8()));
    return names;
}

int SoundMenu::defaultIndex() const
{
    return m_defaultIndex;
}

void SoundMenu::reload()
{
    m_sounds = BundledSound::loadAll();
    const std::optional<BundledSound> fallback = BundledSound::defaultSound();
    // indexOf() also gives -1 when the default is not in the list, so both cases look the same to
    // the menu.
    m_defaultIndex = fallback ? int(m_sounds.indexOf(*fallback)) : -1;
    Q_EMIT soundsChanged();
}

int SoundMenu::storedIndex() const
{
    if (m_viewModel) {
        const QString picked = m_viewModel->config()->bundledSound();
        for (qsizetype i = 0; i < m_sounds.size(); ++i)
            if (m_sounds.at(i).fileName == picked)
                return int(i);
    }
    return m_defaultIndex;
}

void SoundMenu::choose(int index, bool preview)
{
    if (!m_viewModel || index < 0 || index >= m_sounds.size())
        return;
    m_viewModel->soundAction()->preparePlayer(SoundSource::bundled(m_sounds.at(index)));
    // Kept, so the tab shows it again and the next start loads it.
    m_viewModel->config()->setBundledSound(m_sounds.at(index).fileName);
    m_viewModel->config()->setSoundFilePath(QString());
    if (!preview)
        return;
    // The view model's handler, not a raw pointer: the task may outlive this menu.
    const auto handler = m_viewModel->actionEngine()->handlers().value(ActionType::playSound);
    auto action = std::dynamic_pointer_cast<SoundAction>(handler);
    if (!action)
        return;
    QTimer::singleShot(0, m_viewModel, [action] { playOnce(action); });
}
