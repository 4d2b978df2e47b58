#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickView;

// Without a tray, a newer version is announced in a small window of its own, drawn by Qt
// Quick like the other windows (a widget message box beside the software-rendered QML
// windows painted black). "Open Release Page" asks for the page and closes it.
class UpdateNoticeWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program creates the update notice")
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString details READ details NOTIFY changed)

public:
    explicit UpdateNoticeWindow(QObject *parent = nullptr);
    ~UpdateNoticeWindow() override;

    QString message() const { return m_message; }
    QString details() const { return m_details; }

    // message: "Joltmate 1.2.0 is available"; details: the release notes, if any.
    bool show(const QString &message, const QString &details, const QUrl &releasePage);
    QQuickView *view() const { return m_view.get(); }

    Q_INVOKABLE void openReleasePage();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void releasePageRequested(const QUrl &page);

private:
    std::unique_ptr<QQuickView> m_view;
    QString m_message;
    QString m_details;
    QUrl m_releasePage;
};
