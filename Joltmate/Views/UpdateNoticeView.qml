import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// The update notice's content: the announcement, the release notes, and the two buttons.
Rectangle {
    id: view

    required property UpdateNoticeWindow host

    implicitWidth: 420
    implicitHeight: 200
    color: JoltPalette.windowBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            AppIconBadge {
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                Text {
                    objectName: "noticeMessage"
                    Layout.fillWidth: true
                    text: view.host.message
                    font: Theme.styled(Theme.headline, Font.Bold)
                    color: JoltPalette.textPrimary
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "noticeDetails"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: text.length > 0
                    text: view.host.details
                    font: Theme.body
                    color: JoltPalette.textMuted
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "closeButton"
                text: qsTr("Close")
                onClicked: view.host.close()
            }
            ProminentButton {
                objectName: "openButton"
                text: qsTr("Open Release Page")
                font: Theme.body
                onClicked: view.host.openReleasePage()
            }
        }
    }
}
