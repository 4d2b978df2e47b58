import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Joltmate.Views

// The settings window: sidebar, header band and the selected tab's page. Only the
// selected page exists; switching tabs discards the previous one and its state.
Window {
    id: window

    required property QtObject viewModel
    required property QtObject logStore
    property int selectedTab: SettingsTab.Case.General
    // Set by the program entry: false when no tray shows Joltmate's icon.
    property bool hasTray: true

    // The Triggers tab's two-way integer binding: anything outside 0-3 selects General.
    function selectTabRaw(value) {
        selectedTab = SettingsTab.fromRaw(value)
    }

    title: "Joltmate Settings"
    width: Theme.windowIdealWidth
    height: Theme.windowIdealHeight
    minimumWidth: Theme.windowMinimumWidth
    minimumHeight: Theme.windowMinimumHeight
    color: JoltPalette.windowBackground

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SettingsSidebar {
            viewModel: window.viewModel
            selectedTab: window.selectedTab
            offersRestore: !window.hasTray
            onTabSelected: tab => window.selectedTab = tab
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: JoltPalette.panelBackground

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 22
                spacing: 18

                SettingsHeroHeader {
                    Layout.fillWidth: true
                    viewModel: window.viewModel
                }

                Loader {
                    id: page
                    objectName: "page"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sourceComponent: [generalPage, triggersPage, actionsPage, logsPage][window.selectedTab]
                }
            }
        }
    }

    Component {
        id: generalPage
        GeneralTabView {
            objectName: "generalPage"
            viewModel: window.viewModel
        }
    }
    Component {
        id: triggersPage
        TriggersTabView {
            objectName: "triggersPage"
            viewModel: window.viewModel
            selectedTab: window.selectedTab
            onSelectedTabWritten: value => window.selectTabRaw(value)
        }
    }
    Component {
        id: actionsPage
        ActionsTabView {
            objectName: "actionsPage"
            viewModel: window.viewModel
        }
    }
    Component {
        id: logsPage
        LogsTabView {
            objectName: "logsPage"
            logStore: window.logStore
            viewModel: window.viewModel
        }
    }
}
