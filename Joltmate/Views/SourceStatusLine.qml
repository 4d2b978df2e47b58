import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// One trigger source's live state: running through what, or why not.
RowLayout {
    id: line

    required property AppViewModel viewModel
    required property string kind

    Layout.fillWidth: true
    spacing: 6

    SourceStatus {
        id: status
        viewModel: line.viewModel
        kind: line.kind
    }
    Rectangle {
        implicitWidth: 7
        implicitHeight: 7
        radius: 3.5
        color: status.running ? JoltPalette.successText : JoltPalette.warningText
    }
    Text {
        objectName: "statusText"
        Layout.fillWidth: true
        text: status.text
        // Why a trigger does not run, read out too: a plain Text is not in the accessible tree.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font: Theme.caption
        color: JoltPalette.textMuted
        elide: Text.ElideRight
        // Cut short at a small width: the whole text on hover.
        HoverHandler { id: statusHover }
        ToolTip.visible: statusHover.hovered && truncated
        ToolTip.text: text
        ToolTip.delay: 400
    }
}
