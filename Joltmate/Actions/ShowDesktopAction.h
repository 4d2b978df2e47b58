#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <memory>

class AppConfig;
class Desktop;
struct PlatformServices;

// Toggles the desktop's "show desktop" view; failures end in one diagnostic.
class ShowDesktopAction : public ActionHandler {
    Q_OBJECT

public:
    explicit ShowDesktopAction(std::shared_ptr<Desktop> desktop, QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("showDesktop"); }
    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    static constexpr ActionDescriptor descriptor{ActionType::showDesktop,
                                                 QT_TRANSLATE_NOOP("ActionCatalog", "Show Desktop"),
                                                 "Show Desktop",
                                                 "rectangle.on.rectangle",
                                                 2,
                                                 2,
                                                 "ShowDesktopActionCard",
                                                 nullptr,
                                                 nullptr,
                                                 &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    std::shared_ptr<Desktop> m_desktop;
};
