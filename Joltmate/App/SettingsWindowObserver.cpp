/*
 * Each window close leads, after checkDelay, to a look at what is still on screen; once nothing
 * counts, the presence turns accessory and watching stops until beginObserving() is called again.
 */
#include "App/SettingsWindowObserver.h"

#include "Platform/ApplicationPresence.h"
#include "Platform/WindowList.h"

#include <QPointer>
#include <QTimer>

SettingsWindowObserver::SettingsWindowObserver(WindowList *windows, ApplicationPresence *presence,
                                               QObject *parent)
    : QObject(parent), m_windows(windows), m_presence(presence)
{}

SettingsWindowObserver::~SettingsWindowObserver()
{
    endObserving();
}

void SettingsWindowObserver::beginObserving()
{
    endObserving();
    m_observation = connect(m_windows, &WindowList::windowWillClose, this, [this] {
        // The closing window is still visible now: look once it has gone.
        QTimer::singleShot(checkDelay, this, &SettingsWindowObserver::checkWindows);
    });
}

void SettingsWindowObserver::endObserving()
{
    if (m_observation)
        disconnect(m_observation);
    // isObserving() reads this handle: emptying it makes a check still waiting on its timer return
    // early.
    m_observation = {};
}

void SettingsWindowObserver::checkWindows()
{
    // A check left over from before endObserving() changes nothing.
    if (!isObserving())
        return;
    for (const WindowList::Window &window : m_windows->windows()) {
        // One such window keeps the policy and the subscription, so the next close is checked too.
        if (window.isVisible && !window.title.isEmpty() && window.level == WindowList::normalLevel)
            return;
    }
    m_presence->setActivationPolicy(ActivationPolicy::accessory);
    // With closes at 0 and 150 ms, a check at 200 that ends here leaves the one at 350 nothing to
    // do.
    endObserving();
}
