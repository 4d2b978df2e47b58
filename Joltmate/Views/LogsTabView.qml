import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Joltmate.Views

// The activity log, newest first, with "Export..." and "Clear Logs"; an explanation
// while it is empty.
Item {
    id: page

    required property LogStore logStore
    readonly property alias entryCount: entries.count
    readonly property alias exportDialog: exportDialog

    // The save panel's confirmed location; a cancelled panel writes nothing.
    function exportConfirmed(url) {
        entries.exportTo(url)
    }

    LogListModel {
        id: entries
        store: page.logStore
    }

    FileDialog {
        id: exportDialog
        title: qsTr("Export Logs")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Plain text (*.txt)")]
        defaultSuffix: "txt"
        selectedFile: ViewText.defaultExportUrl
        onAccepted: page.exportConfirmed(selectedFile)
    }

    SettingsCard {
        id: card
        objectName: "logsCard"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: entries.count > 0 ? page.height : implicitHeight
        fillsHeight: entries.count > 0
        title: qsTr("Logs")
        subtitle: qsTr("Triggered actions and script output appear here.")

        EmptyLogsView {
            objectName: "emptyView"
            visible: entries.count === 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(280, implicitHeight)
        }

        RowLayout {
            objectName: "headerRow"
            visible: entries.count > 0
            Layout.fillWidth: true
            Layout.topMargin: 2
            spacing: 8

            Text {
                objectName: "countText"
                text: qsTr("%n log entries", "", entries.count)
                font: Theme.callout
                color: JoltPalette.textMuted
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "exportButton"
                text: qsTr("Export...")
                onClicked: exportDialog.open()
            }
            BorderedButton {
                objectName: "clearButton"
                text: qsTr("Clear Logs")
                onClicked: entries.clear()
            }
        }

        ListView {
            id: list
            objectName: "entryList"
            visible: entries.count > 0
            Layout.fillWidth: true
            // The list takes what the page leaves, at least 320.
            Layout.fillHeight: true
            Layout.minimumHeight: 320
            clip: true
            spacing: 6
            model: entries
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: LogEntryRow {
                width: ListView.view.width - 14
                x: 1
            }
        }
    }
}
