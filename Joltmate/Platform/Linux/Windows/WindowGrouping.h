#pragma once

#include "Platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What every workspace does with its window list: one application per application id,
// else per the backend's own key (its process, a leader window, the window itself), in the
// order of each application's first window. make(appId) builds an application; windows
// go to its member list.
template <typename Application, typename Window, typename AppIdOf, typename OtherKeyOf,
          typename Make>
RunningApplications groupByApplication(const QList<Window> &windows, AppIdOf appIdOf,
                                       OtherKeyOf otherKeyOf, Make make,
                                       QList<Window> Application::*members)
{
    RunningApplications apps;
    QHash<QString, std::shared_ptr<Application>> byKey;
    for (const Window &w : windows) {
        const std::optional<QString> appId = appIdOf(w);
        const QString key = appId ? QStringLiteral("id:") + *appId : otherKeyOf(w);
        auto &app = byKey[key];
        if (!app) {
            app = make(appId);
            apps << app;
        }
        ((*app).*members) << w;
    }
    return apps;
}
