#include "Platform/Linux/Windows/Sway/SwayTree.h"

#include <QJsonArray>

#include <algorithm>

namespace {

struct Place {
    QString workspace;
    QString output;
    bool floating = false;
};

QString text(const QJsonObject &node, const char *key)
{
    return node.value(QLatin1String(key)).toString();
}

QList<qint64> ids(const QJsonArray &nodes)
{
    QList<qint64> result;
    for (const QJsonValue &n : nodes)
        result << n.toObject().value(QLatin1String("id")).toInteger();
    return result;
}

void collect(const QJsonObject &node, Place place, const QList<qint64> &siblings,
             QList<SwayTree::View> *views)
{
    const QString type = text(node, "type");
    if (type == QLatin1String("output"))
        place.output = text(node, "name");
    else if (type == QLatin1String("workspace"))
        place.workspace = text(node, "name");

    // A view is a container with a client behind it; split containers have no pid.
    const qint64 pid = node.value(QLatin1String("pid")).toInteger();
    if ((type == QLatin1String("con") || type == QLatin1String("floating_con")) && pid > 0) {
        SwayTree::View v;
        v.id = node.value(QLatin1String("id")).toInteger();
        v.pid = uint32_t(pid);
        v.xwayland = text(node, "shell") == QLatin1String("xwayland");
        const QJsonObject x = node.value(QLatin1String("window_properties")).toObject();
        if (v.xwayland) {
            v.appId = x.value(QLatin1String("class")).toString();
            v.instance = x.value(QLatin1String("instance")).toString();
            const QString windowType = x.value(QLatin1String("window_type")).toString();
            v.normal = windowType.isEmpty() || windowType == QLatin1String("normal") ||
                       windowType == QLatin1String("unknown");
        } else {
            v.appId = text(node, "app_id");
        }
        v.floating = place.floating || type == QLatin1String("floating_con");
        v.inScratchpad = place.workspace == QLatin1String(SwayTree::scratchpadWorkspace);
        v.focused = node.value(QLatin1String("focused")).toBool();
        v.workspace = place.workspace;
        v.output = place.output;
        const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
        const int title = node.value(QLatin1String("deco_rect"))
                              .toObject()
                              .value(QLatin1String("height"))
                              .toInt();
        v.rect = QRect(rect.value(QLatin1String("x")).toInt(),
                       rect.value(QLatin1String("y")).toInt() - title,
                       rect.value(QLatin1String("width")).toInt(),
                       rect.value(QLatin1String("height")).toInt() + title);
        if (!v.floating)
            v.siblings = siblings;
        *views << v;
    }
    const QJsonArray nodes = node.value(QLatin1String("nodes")).toArray();
    const QList<qint64> children = ids(nodes);
    for (const QJsonValue &child : nodes)
        collect(child.toObject(), place, children, views);
    place.floating = true;
    for (const QJsonValue &child : node.value(QLatin1String("floating_nodes")).toArray())
        collect(child.toObject(), place, {}, views);
}

} // namespace

QList<SwayTree::View> SwayTree::views(const QJsonObject &root)
{
    QList<View> result;
    collect(root, Place{}, {}, &result);
    std::sort(result.begin(), result.end(),
              [](const View &a, const View &b) { return a.id < b.id; });
    return result;
}
