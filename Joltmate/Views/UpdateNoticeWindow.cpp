/*
 * Shows a small notice window with a message, details and a release page to open. show() stores
 * the texts and emits changed() on each call, but builds the QML view once; later calls reuse it,
 * and bindings to the properties read the new texts. The QML root gets this object as "host".
 * Opening the page is left to whoever handles releasePageRequested().
 */
#include "Views/UpdateNoticeWindow.h"

#include "Views/QuickRenderer.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

Q_LOGGING_CATEGORY(lcUpdateNotice, "com.joltmate.UpdateNotice")

namespace {
constexpr QSize noticeSize(420, 200);
} // namespace

UpdateNoticeWindow::UpdateNoticeWindow(QObject *parent) : QObject(parent) {}

// Defined here because deleting m_view needs the complete QQuickView, which the header only
// forward-declares.
UpdateNoticeWindow::~UpdateNoticeWindow() = default;

bool UpdateNoticeWindow::show(const QString &message, const QString &details,
                              const QUrl &releasePage)
{
    m_message = message;
    m_details = details;
    m_releasePage = releasePage;
    Q_EMIT changed();
    if (!m_view) {
        QuickRenderer::chooseBeforeFirstWindow();
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        view->setTitle(QStringLiteral("Joltmate"));
        view->resize(noticeSize);
        view->setMinimumSize(noticeSize);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Must come before setSource(), which creates the root object with these properties.
        view->setInitialProperties(
            {{QStringLiteral("host"), QVariant::fromValue<QObject *>(this)}});
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Joltmate/Views/UpdateNoticeView.qml")));
        // On failure the local view is destroyed and m_view stays null, so the next show() tries
        // again from the start.
        if (view->status() != QQuickView::Ready) {
            QStringList errors;
            for (const QQmlError &error : view->errors())
                errors << error.toString();
            qCCritical(lcUpdateNotice).noquote()
                << "Cannot show the update notice:" << errors.join(QStringLiteral("; "));
            return false;
        }
        m_view = std::move(view);
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_view->setPosition(screen->availableGeometry().center() -
                            QPoint(noticeSize.width() / 2, noticeSize.height() / 2));
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
    return true;
}

void UpdateNoticeWindow::openReleasePage()
{
    Q_EMIT releasePageRequested(m_releasePage);
    close();
}

void UpdateNoticeWindow::close()
{
    if (m_view)
        m_view->close();
}
