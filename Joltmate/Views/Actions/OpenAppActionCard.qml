pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// The application to launch or focus: one of the installed ones by name and icon, or any
// file through "Other…".
SettingsCard {
    id: card
    objectName: "openAppCard"
    title: qsTr("Open App")
    subtitle: qsTr("Launch or focus a selected application.")

    required property AppViewModel viewModel
    readonly property AppConfig config: viewModel.config
    readonly property ApplicationList applications: viewModel.applications

    // The file panel's confirmed choice.
    function applicationChosen(path) {
        viewModel.setOpenApp(path, ViewText.applicationIdentifier(path))
    }

    // The list of installed applications, read afresh each time it opens.
    function openChooser() {
        card.applications.filter = ""
        card.applications.reload()
        chooser.open()
    }

    // The row of the list the user picked.
    function pick(row) {
        const path = card.applications.pathAt(row)
        if (path.length === 0)
            return
        chooser.close()
        card.applicationChosen(path)
    }

    DesktopFileDialog {
        id: applicationDialog
        viewModel: card.viewModel
        title: qsTr("Choose Application")
        nameFilters: [qsTr("Applications (*.desktop)")]
        folder: card.config.openAppPath.length > 0 ? card.config.openAppPath
                                                    : "/usr/share/applications"
        onChosen: path => card.applicationChosen(path)
    }

    RowLayout {
        Layout.fillWidth: true
        StatusBadge { configured: card.config.openAppPath.length > 0 }
        Item { Layout.fillWidth: true }
    }
    FileSelectionRow {
        id: appRow
        objectName: "appRow"
        placeholder: qsTr("No app selected")
        value: ViewText.applicationNameOf(card.config.openAppPath)
        onActivated: card.openChooser()

        Popup {
            id: chooser
            objectName: "appChooser"
            // Read by its purpose: the item that holds the popup takes no Accessible of its
            // own (Qt 6.4), so its attached one is set here.
            onAboutToShow: chooser.contentItem.parent.Accessible.name = qsTr("Choose Application")
            y: appRow.height + 4
            width: appRow.width
            padding: 8
            focus: true
            onOpened: search.forceActiveFocus()
            background: Rectangle {
                color: JoltPalette.popupFill
                radius: 8
                border.color: JoltPalette.hairline
            }
            ColumnLayout {
                anchors.fill: parent
                spacing: 6
                TextField {
                    id: search
                    objectName: "appSearch"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Search applications")
                    placeholderTextColor: JoltPalette.textDim
                    font: Theme.body
                    color: JoltPalette.textPrimary
                    text: card.applications.filter
                    onTextEdited: card.applications.filter = text
                    Keys.onDownPressed: appList.incrementCurrentIndex()
                    Keys.onUpPressed: appList.decrementCurrentIndex()
                    onAccepted: card.pick(appList.currentIndex)
                    Accessible.name: qsTr("Search applications")
                    background: Rectangle {
                        implicitHeight: 28
                        radius: 6
                        color: JoltPalette.controlFill
                        border.width: 1
                        border.color: search.activeFocus ? JoltPalette.accent : JoltPalette.hairline
                    }
                }
                ListView {
                    id: appList
                    objectName: "appList"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 260
                    clip: true
                    model: card.applications
                    currentIndex: 0
                    keyNavigationEnabled: true
                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AsNeeded
                        Accessible.name: qsTr("Applications")
                    }
                    delegate: ItemDelegate {
                        id: entry
                        required property int index
                        required property string name
                        required property string path
                        required property string iconSource
                        objectName: "app_" + name
                        width: ListView.view.width
                        highlighted: ListView.isCurrentItem
                        onClicked: card.pick(entry.index)
                        Accessible.name: name
                        ToolTip.visible: hovered && entry.path.length > 0
                        ToolTip.text: entry.path
                        ToolTip.delay: 800
                        contentItem: RowLayout {
                            spacing: 8
                            Image {
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                sourceSize.width: 48
                                sourceSize.height: 48
                                source: entry.iconSource
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                                visible: entry.iconSource.length > 0
                            }
                            Item {
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                visible: entry.iconSource.length === 0
                            }
                            Text {
                                Layout.fillWidth: true
                                text: entry.name
                                font: Theme.body
                                color: entry.highlighted ? "white" : JoltPalette.textPrimary
                                elide: Text.ElideRight
                            }
                        }
                        background: Rectangle {
                            color: entry.highlighted ? JoltPalette.accent
                                                     : entry.hovered ? JoltPalette.rowFill
                                                                     : "transparent"
                            radius: 4
                        }
                    }
                    Text {
                        objectName: "noApps"
                        anchors.centerIn: parent
                        visible: appList.count === 0
                        text: card.applications.filter.length > 0
                              ? qsTr("No application matches “%1”.").arg(card.applications.filter)
                              : qsTr("No installed applications were found.")
                        font: Theme.callout
                        color: JoltPalette.textMuted
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    BorderedButton {
                        objectName: "otherAppButton"
                        text: qsTr("Other…")
                        onClicked: {
                            chooser.close()
                            applicationDialog.open()
                        }
                    }
                }
            }
        }
    }
    Text {
        text: qsTr("Launches the app, or brings it to the front if already running.")
        font: Theme.callout
        color: JoltPalette.textMuted
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
    }
}
