import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// One box of a trigger's event-to-action diagram.
Rectangle {
    id: node

    property string title
    property string detail

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.minimumHeight: 54
    implicitHeight: Math.max(54, column.implicitHeight + 20)
    radius: 8
    color: JoltPalette.rowFill
    border.width: 1
    border.color: JoltPalette.hairline

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 10
        spacing: 3

        Text {
            objectName: "nodeTitle"
            Layout.fillWidth: true
            text: node.title
            font: Theme.styled(Theme.callout, Font.Bold)
            color: JoltPalette.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
            // Cut short at a small width: the whole text on hover.
            HoverHandler { id: titleHover }
            ToolTip.visible: titleHover.hovered && truncated
            ToolTip.text: text
            ToolTip.delay: 400
        }
        Text {
            Layout.fillWidth: true
            visible: node.detail.length > 0
            text: node.detail
            font: Theme.caption
            color: JoltPalette.textMuted
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            // Cut short at a small width: the whole text on hover.
            HoverHandler { id: detailHover }
            ToolTip.visible: detailHover.hovered && truncated
            ToolTip.text: text
            ToolTip.delay: 400
        }
    }
}
