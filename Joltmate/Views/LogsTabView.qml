import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// The activity log, newest first, with "Export..." and "Clear Logs"; an explanation
// while it is empty.
Item {
    id: page

    required property LogStore logStore
    // The coordinator, for the desktop's save dialog; null: Qt's dialog.
    property AppViewModel viewModel: null
    readonly property alias entryCount: entries.count
    // The header row and the list's least height, or the explanation: the window scrolls
    // the page where it is shorter.
    implicitHeight: entries.count > 0 ? 520 : card.implicitHeight
    readonly property alias exportDialog: exportDialog
    // The last export's outcome, shown under the header: "" before any, else what happened.
    property string exportStatus: ""
    property bool exportFailed: false

    // The save panel's confirmed location; a cancelled panel writes nothing. A failure
    // stays in the window with its cause: it is the user's file that was not written.
    function exportConfirmed(url) {
        exportFailed = !entries.exportTo(url)
        exportStatus = exportFailed ? entries.exportFailure
                                    : qsTr("Exported to %1").arg(ViewText.localPath(url))
    }

    LogListModel {
        id: entries
        store: page.logStore
    }
    LogFilterModel {
        id: shown
        entries: entries
        errorsOnly: filterControl.value === 1
        searchText: searchField.text
    }

    DesktopFileDialog {
        id: exportDialog
        viewModel: page.viewModel
        title: qsTr("Export Logs")
        saving: true
        nameFilters: [qsTr("Plain text (*.txt)")]
        folder: ViewText.exportFolder
        suggestedName: "Joltmate-Logs.txt"
        onChosen: path => page.exportConfirmed(ViewText.fileUrl(path))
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
                text: ViewText.logCount(entries.count, shown.count, shown.errorsOnly || shown.searchText.trim().length > 0)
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

        RowLayout {
            objectName: "filterRow"
            visible: entries.count > 0
            Layout.fillWidth: true
            spacing: 10

            SegmentedControl {
                id: filterControl
                objectName: "filterControl"
                Accessible.name: qsTr("Show")
                values: [0, 1]
                titles: [qsTr("All"), qsTr("Errors")]
                value: 0
                onPicked: v => value = v
            }
            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: qsTr("Search source and output")
                placeholderTextColor: JoltPalette.textDim
                color: JoltPalette.textPrimary
                font: Theme.callout
                selectByMouse: true
                Accessible.name: qsTr("Search the log")
                background: Rectangle {
                    implicitHeight: 24
                    radius: 6
                    color: JoltPalette.rowFill
                    border.width: 1
                    border.color: searchField.activeFocus ? JoltPalette.accent : JoltPalette.hairline
                }
            }
        }

        WarningLine {
            objectName: "exportFailure"
            visible: page.exportFailed && page.exportStatus.length > 0
            text: page.exportStatus
        }
        Text {
            objectName: "exportDone"
            visible: !page.exportFailed && page.exportStatus.length > 0
            Layout.fillWidth: true
            text: page.exportStatus
            font: Theme.callout
            color: JoltPalette.successText
            elide: Text.ElideMiddle
        }

        ListView {
            id: list
            objectName: "entryList"
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Log entries")
            visible: entries.count > 0
            Layout.fillWidth: true
            // The list takes what the page leaves, at least 320.
            Layout.fillHeight: true
            Layout.minimumHeight: 320
            clip: true
            spacing: 6
            model: shown
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                Accessible.name: qsTr("Log entries")
            }
            delegate: LogEntryRow {
                width: ListView.view.width - 14
                x: 1
            }
        }
    }
}
