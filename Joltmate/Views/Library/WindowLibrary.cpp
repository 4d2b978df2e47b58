// The windows' library: the program loads it when the first window opens and reaches the
// windows through the factory below.
#include "App/WindowFactory.h"
#include "Views/SettingsWindow.h"
#include "Views/TrayPanel.h"
#include "Views/UpdateNoticeWindow.h"
#include "Views/WelcomeWindow.h"

namespace {

// Puts the settings window behind the interface the program calls. The window is held by value, so
// it is built and destroyed together with this wrapper.
class LibrarySettingsWindow final : public SettingsWindowControl {
public:
    LibrarySettingsWindow(AppViewModel *viewModel, LogStore *logStore,
                          const MappedPages::Resident &residentBefore)
        : m_window(viewModel, logStore)
    {
        // Set in the constructor, so the figures are in place before a caller can reach open().
        m_window.setResidentBeforeOpen(residentBefore);
    }
    bool open() override { return m_window.open(); }
    void close() override { m_window.close(); }
    void setHasTray(bool hasTray) override { m_window.setHasTray(hasTray); }

private:
    SettingsWindow m_window;
};

class LibraryTrayPanel final : public TrayPanelControl {
public:
    LibraryTrayPanel(AppViewModel *viewModel, Updater *updater, Permissions *permissions,
                     std::function<void()> settingsRequested)
        : m_panel(viewModel, updater, permissions)
    {
        // The panel is sender and context in one, so the connection ends with it. Whatever the
        // callback captures has to stay valid as long as the panel exists.
        QObject::connect(&m_panel, &TrayPanel::settingsRequested, &m_panel,
                         std::move(settingsRequested));
    }
    void toggle(const QRect &iconGeometry) override { m_panel.toggle(iconGeometry); }
    void open(const QRect &iconGeometry) override { m_panel.open(iconGeometry); }
    bool isOpen() const override { return m_panel.isOpen(); }
    void dismiss() override { m_panel.dismiss(); }

private:
    TrayPanel m_panel;
};

class LibraryWelcomeWindow final : public WelcomeWindowControl {
public:
    // Both shared pointers are moved on to the window; the wrapper keeps no share of its own.
    LibraryWelcomeWindow(Permissions *permissions, std::shared_ptr<AccessGrant> grant,
                         AppViewModel *viewModel, std::shared_ptr<DesktopIntegration> integration)
        : m_window(permissions, std::move(grant), viewModel, std::move(integration))
    {}
    bool show() override { return m_window.show(); }

private:
    WelcomeWindow m_window;
};

class LibraryUpdateNotice final : public UpdateNoticeControl {
public:
    explicit LibraryUpdateNotice(std::function<void(const QUrl &)> releasePageRequested)
    {
        // The callback is run with the address that the notice's signal carries, so opening the
        // page is left to whoever asked for the notice.
        QObject::connect(&m_notice, &UpdateNoticeWindow::releasePageRequested, &m_notice,
                         std::move(releasePageRequested));
    }
    bool show(const QString &message, const QString &details, const QUrl &releasePage) override
    {
        return m_notice.show(message, details, releasePage);
    }

private:
    UpdateNoticeWindow m_notice;
};

// Holds no state: each create call builds a new wrapper and gives the caller ownership of it. The
// return types are the interfaces, so the caller can work without the view headers.
class LibraryFactory final : public WindowFactory {
public:
    std::unique_ptr<SettingsWindowControl>
    createSettingsWindow(AppViewModel *viewModel, LogStore *logStore,
                         const MappedPages::Resident &residentBefore) override
    {
        return std::make_unique<LibrarySettingsWindow>(viewModel, logStore, residentBefore);
    }
    std::unique_ptr<TrayPanelControl>
    createTrayPanel(AppViewModel *viewModel, Updater *updater, Permissions *permissions,
                    std::function<void()> settingsRequested) override
    {
        return std::make_unique<LibraryTrayPanel>(viewModel, updater, permissions,
                                                  std::move(settingsRequested));
    }
    std::unique_ptr<WelcomeWindowControl>
    createWelcomeWindow(Permissions *permissions, std::shared_ptr<AccessGrant> grant,
                        AppViewModel *viewModel,
                        std::shared_ptr<DesktopIntegration> integration) override
    {
        return std::make_unique<LibraryWelcomeWindow>(permissions, std::move(grant), viewModel,
                                                      std::move(integration));
    }
    std::unique_ptr<UpdateNoticeControl>
    createUpdateNotice(std::function<void(const QUrl &)> releasePageRequested) override
    {
        return std::make_unique<LibraryUpdateNotice>(std::move(releasePageRequested));
    }
};

} // namespace

// C linkage keeps the name unmangled and the export makes it visible, so the factory can be looked
// up by this name once the library is loaded. A rename has to be made at the lookup too, where the
// compiler cannot point it out.
extern "C" Q_DECL_EXPORT WindowFactory *joltmate_window_factory()
{
    // Built on the first call and kept from then on. The caller only borrows the pointer and must
    // not delete it. The code of the factory and the wrappers lives in this library, so they must
    // not be used after it is unloaded.
    static LibraryFactory factory;
    return &factory;
}
