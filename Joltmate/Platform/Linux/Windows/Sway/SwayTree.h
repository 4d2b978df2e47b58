#pragma once

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

// The application windows ("views") of sway's layout tree, as GET_TREE describes them.
namespace SwayTree {

struct View {
    qint64 id = 0; // con_id; sway numbers containers as it makes them, so older is lower
    // The Wayland app_id, or the X11 class of an Xwayland window; empty when it has none.
    QString appId;
    QString instance; // the X11 instance name of an Xwayland window
    uint32_t pid = 0;
    bool xwayland = false;
    bool floating = false;
    bool inScratchpad = false; // hidden: sway has no minimised state, its scratchpad is that
    bool normal = true;        // an ordinary window, not an Xwayland dialog, menu or dock
    bool focused = false;
    QString workspace;
    QString output;
    // In the layout's coordinates, title bar included: what `move absolute position` and
    // `resize set` take (sway's own "rect" leaves the title bar out).
    QRect rect;
    // A tiled view's parent's children, in layout order (itself among them): the place it
    // comes back to. Empty for a floating view.
    QList<qint64> siblings;
};

// Every view of the tree, oldest first.
QList<View> views(const QJsonObject &root);

// The name sway gives the workspace that holds the scratchpad.
inline constexpr char scratchpadWorkspace[] = "__i3_scratch";

} // namespace SwayTree
