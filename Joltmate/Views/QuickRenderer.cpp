/*
 * Picks Qt Quick's software renderer unless the environment names a backend; the static
 * initializer runs once, so later calls change nothing.
 */
#include "Views/QuickRenderer.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

void QuickRenderer::chooseBeforeFirstWindow()
{
    static const bool chosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(chosen);
}
