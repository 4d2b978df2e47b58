import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// A chosen file on one line, shortened in the middle, with the button that chooses it.
RowLayout {
    id: row

    property string placeholder
    property string value
    property string buttonTitle: qsTr("Choose...")
    signal activated()

    Layout.fillWidth: true
    spacing: 10

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: label.implicitHeight + 16
        radius: 8
        color: JoltPalette.rowFill
        border.width: 1
        border.color: JoltPalette.hairline

        Text {
            id: label
            objectName: "fileText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            text: row.value.length > 0 ? row.value : row.placeholder
            color: row.value.length > 0 ? JoltPalette.textPrimary : JoltPalette.textDim
            font: Theme.callout
            // Cut in the middle, so the start of the path and the file name stay in view;
            // the whole path on hover.
            elide: Text.ElideMiddle
            maximumLineCount: 1
            HoverHandler { id: pathHover }
            ToolTip.visible: pathHover.hovered && truncated
            ToolTip.text: text
            ToolTip.delay: 400
        }
    }
    BorderedButton {
        objectName: "chooseButton"
        text: row.buttonTitle
        // The file chosen so far is only drawn beside it: a screen reader reads it here.
        Accessible.description: label.text
        onClicked: row.activated()
    }
}
