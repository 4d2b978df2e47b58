import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Joltmate.Views

// A modal alert with a title, a message, its default button and then "Cancel". Return
// takes the default button wherever the focus is; Space the focused one; Esc cancels.
Dialog {
    id: alert

    property string message
    property string acceptTitle: qsTr("OK")

    modal: true
    parent: T.Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: 340
    padding: 20
    closePolicy: Popup.CloseOnEscape
    focus: true

    background: Rectangle {
        color: JoltPalette.popupFill
        radius: 12
        border.color: JoltPalette.hairline
    }
    header: Text {
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
        text: alert.title
        font: Theme.styled(Theme.headline, Font.Bold)
        color: JoltPalette.textPrimary
    }
    contentItem: Text {
        objectName: "alertMessage"
        text: alert.message
        font: Theme.body
        color: JoltPalette.textMuted
        wrapMode: Text.WordWrap
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        ProminentButton {
            objectName: "acceptButton"
            text: alert.acceptTitle
            focus: true
            Layout.bottomMargin: 16
            font: Theme.body
            onClicked: alert.accept()
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
        }
        BorderedButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            Layout.bottomMargin: 16
            Layout.rightMargin: 20
            onClicked: alert.reject()
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
        }
    }
}
