import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Joltmate.Views

// The settings window: sidebar, header band and the selected tab's page. Only the
// selected page exists; switching tabs discards the previous one and its state.
Window {
    id: window

    required property AppViewModel viewModel
    required property LogStore logStore
    property int selectedTab: SettingsTab.Case.General
    // Set by the program entry: false when no tray shows Joltmate's icon.
    property bool hasTray: true

    // The Triggers tab's two-way integer binding: anything outside 0-3 selects General.
    function selectTabRaw(value) {
        selectedTab = SettingsTab.fromRaw(value)
    }

    title: qsTr("Joltmate Settings")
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
                    readonly property int tab: window.selectedTab
                    onTabChanged: load()
                    Component.onCompleted: load()
                    // A page file per tab, given what it needs as it is created.
                    function load() {
                        const files = ["GeneralTabView", "TriggersTabView", "ActionsTabView", "LogsTabView"]
                        const names = ["generalPage", "triggersPage", "actionsPage", "logsPage"]
                        const properties = { objectName: names[tab] }
                        if (tab === SettingsTab.Case.Logs)
                            properties.logStore = window.logStore
                        else
                            properties.viewModel = window.viewModel
                        setSource(Qt.resolvedUrl(files[tab] + ".qml"), properties)
                    }
                    onLoaded: {
                        const triggers = item as TriggersTabView
                        if (triggers) {
                            triggers.selectedTab = Qt.binding(() => window.selectedTab)
                            triggers.selectedTabWritten.connect(window.selectTabRaw)
                        }
                    }
                }
            }
        }
    }
}
