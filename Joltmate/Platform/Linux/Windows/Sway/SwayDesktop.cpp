#include "Platform/Linux/Windows/Sway/SwayDesktop.h"

#include "Platform/Linux/Windows/Sway/SwayIpc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

SwayDesktop::SwayDesktop(std::shared_ptr<SwayIpc> ipc) : m_ipc(std::move(ipc)) {}

SwayDesktop::~SwayDesktop() = default;

bool SwayDesktop::ensureConnection(QString *error)
{
    if (m_ipc && !m_ipc->isBroken())
        return true;
    std::shared_ptr<SwayIpc> ipc =
        m_ipc ? SwayIpc::connectTo(m_ipc->socketPath(), error) : SwayIpc::connect(error);
    if (!ipc)
        return false;
    m_ipc = std::move(ipc);
    return true;
}

std::optional<QString> SwayDesktop::toggleShowingDesktop()
{
    QString error;
    if (!ensureConnection(&error))
        return error;
    const std::optional<QJsonDocument> reply =
        m_ipc->request(SwayIpc::MessageType::getWorkspaces, QByteArray(), &error);
    if (!reply)
        return error;

    QSet<QString> names;
    QList<Shown> visible;
    QString focusedOutput;
    bool showing = false;
    for (const QJsonValue &value : reply->array()) {
        const QJsonObject ws = value.toObject();
        const QString name = ws.value(QLatin1String("name")).toString();
        const QString output = ws.value(QLatin1String("output")).toString();
        names.insert(name);
        if (!ws.value(QLatin1String("visible")).toBool())
            continue;
        if (ws.value(QLatin1String("focused")).toBool())
            focusedOutput = output;
        showing = showing || m_desktopWorkspaces.contains(name);
        visible << Shown{output, name};
    }

    // The focused output last, so that it keeps the focus.
    const auto byFocus = [&](const QList<Shown> &list, const QString &focused) {
        QList<Shown> sorted;
        for (const Shown &s : list)
            if (s.output != focused)
                sorted << s;
        for (const Shown &s : list)
            if (s.output == focused)
                sorted << s;
        return sorted;
    };

    QStringList commands;
    const auto switchTo = [&commands](const QString &output, const QString &workspace) {
        const std::optional<QString> out = SwayIpc::quoted(output);
        if (!out)
            return;
        commands << QStringLiteral("focus output ") + *out;
        // sway remembers the workspace shown before: the way back to one no command can name.
        const std::optional<QString> ws = SwayIpc::quoted(workspace);
        commands << (ws ? QStringLiteral("workspace ") + *ws
                        : QStringLiteral("workspace back_and_forth"));
    };
    if (showing) {
        for (const Shown &s : byFocus(m_returnTo, m_focusedOutput))
            switchTo(s.output, s.workspace);
        m_returnTo.clear();
        m_desktopWorkspaces.clear();
    } else {
        // An empty workspace does not exist in sway until it is shown: any unused name is
        // an empty one.
        m_desktopWorkspaces.clear();
        for (int n = 1; m_desktopWorkspaces.size() < visible.size(); ++n) {
            const QString name = n == 1
                                     ? desktopWorkspaceName()
                                     : QStringLiteral("%1 %2").arg(desktopWorkspaceName()).arg(n);
            if (!names.contains(name))
                m_desktopWorkspaces << name;
        }
        const QList<Shown> sorted = byFocus(visible, focusedOutput);
        for (qsizetype i = 0; i < sorted.size(); ++i)
            switchTo(sorted[i].output, m_desktopWorkspaces[i]);
        m_returnTo = visible;
        m_focusedOutput = focusedOutput;
    }
    if (commands.isEmpty())
        return QStringLiteral("sway shows no workspace");
    QStringList failures;
    for (const QString &result : m_ipc->run(commands))
        if (!result.isEmpty())
            failures << result;
    if (!failures.isEmpty())
        return QStringLiteral("sway refused: %1").arg(failures.join(QStringLiteral("; ")));
    return std::nullopt;
}
