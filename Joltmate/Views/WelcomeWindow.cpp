#include "Views/WelcomeWindow.h"

#include "Platform/GuidanceTexts.h"
#include "Platform/Paths.h"
#include "Platform/Permissions.h"
#include "Views/QuickRenderer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

Q_LOGGING_CATEGORY(lcWelcome, "com.joltmate.WelcomeWindow")

WelcomeWindow::WelcomeWindow(Permissions *permissions, QObject *parent)
    : QObject(parent), m_permissions(permissions)
{}

WelcomeWindow::~WelcomeWindow() = default;

QString WelcomeWindow::applicationName()
{
    const QString display = QGuiApplication::applicationDisplayName();
    if (!display.isEmpty())
        return display;
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Joltmate") : name;
}

QString WelcomeWindow::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("%1 (%2)").arg(version.isEmpty() ? QStringLiteral("1.0") : version,
                                         QStringLiteral(JOLTMATE_BUILD));
}

QString WelcomeWindow::introText()
{
    return QString::fromUtf8(GuidanceTexts::welcomeIntro);
}

QString WelcomeWindow::missingText()
{
    return QString::fromUtf8(GuidanceTexts::accessibilityMissing);
}

QString WelcomeWindow::footnoteText()
{
    return QString::fromUtf8(GuidanceTexts::accessibilityFootnote);
}

bool WelcomeWindow::show()
{
    if (!m_view) {
        QuickRenderer::chooseBeforeFirstWindow();
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Titled and closable, no resize; above ordinary windows; a Tool window has no
        // taskbar entry.
        view->setFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::WindowStaysOnTopHint);
        view->setTitle(QStringLiteral("Welcome to Joltmate"));
        view->setMinimumSize(QSize(500, 500));
        view->setMaximumSize(QSize(500, 500));
        view->resize(500, 500);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setInitialProperties(
            {{QStringLiteral("host"), QVariant::fromValue<QObject *>(this)},
             {QStringLiteral("hasAccessibility"), m_permissions->canControlOtherWindows()}});
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Joltmate/Views/WelcomeView.qml")));
        if (view->status() != QQuickView::Ready) {
            QStringList errors;
            for (const QQmlError &error : view->errors())
                errors << error.toString();
            qCCritical(lcWelcome).noquote()
                << "Cannot create the welcome window:" << errors.join("; ");
            return false;
        }
        m_view = std::move(view);
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_view->setPosition(area.center() - QPoint(250, 250));
    }
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
    return true;
}

bool WelcomeWindow::canControlOtherWindows() const
{
    return m_permissions->canControlOtherWindows();
}

int WelcomeWindow::accelerometerState() const
{
    switch (m_permissions->accelerometerAccess()) {
    case AccelerometerDevice::Access::granted:
        return Readable;
    case AccelerometerDevice::Access::denied:
        return NotReadable;
    case AccelerometerDevice::Access::unknown:
        break;
    }
    return Unknown;
}

void WelcomeWindow::openAccessibilitySettings() const
{
    const QString page =
        QDir(Paths::resourcesDirectory()).filePath(QStringLiteral("help/index.html"));
    QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    url.setFragment(QStringLiteral("window-control"));
    QDesktopServices::openUrl(url);
}

void WelcomeWindow::close()
{
    if (m_view)
        m_view->close();
}
