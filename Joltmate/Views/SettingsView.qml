import QtQuick
import QtQuick.Controls.Basic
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

    // Tabs by the keyboard: one step either way, or straight to the nth.
    function stepTab(step) {
        selectedTab = (selectedTab + step + SettingsTab.count) % SettingsTab.count
    }

    // Never larger than the screen's free area (a 1366x768 laptop with a panel, or a
    // scale factor of 2): what does not fit scrolls instead.
    readonly property int availableWidth: Screen.desktopAvailableWidth > 0
                                          ? Screen.desktopAvailableWidth : Theme.windowIdealWidth
    readonly property int availableHeight: Screen.desktopAvailableHeight > 0
                                           ? Screen.desktopAvailableHeight : Theme.windowIdealHeight

    title: qsTr("Joltmate Settings")
    width: Math.min(Theme.windowIdealWidth, availableWidth)
    height: Math.min(Theme.windowIdealHeight, availableHeight)
    minimumWidth: Math.min(Theme.windowMinimumWidth, availableWidth)
    minimumHeight: Math.min(Theme.windowMinimumHeight, availableHeight)
    color: JoltPalette.windowBackground

    Shortcut {
        sequences: ["Ctrl+Tab", "Ctrl+PgDown"]
        onActivated: window.stepTab(1)
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Tab", "Ctrl+Backtab", "Ctrl+PgUp"]
        onActivated: window.stepTab(-1)
    }
    Shortcut { sequence: "Ctrl+1"; onActivated: window.selectedTab = 0 }
    Shortcut { sequence: "Ctrl+2"; onActivated: window.selectedTab = 1 }
    Shortcut { sequence: "Ctrl+3"; onActivated: window.selectedTab = 2 }
    Shortcut { sequence: "Ctrl+4"; onActivated: window.selectedTab = 3 }
    Shortcut {
        objectName: "closeShortcut"
        // The desktop's close keys (Ctrl+W, Ctrl+F4) and Esc.
        sequences: ["Ctrl+W", "Ctrl+F4", "Esc"]
        onActivated: window.close()
    }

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

            // Header and page fill the area; where the window is smaller than they need,
            // they keep their size and scroll, with the scroll bars in view.
            Flickable {
                id: pageArea
                objectName: "pageArea"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: Math.max(width, Theme.pageMinimumWidth + 44)
                contentHeight: Math.max(height, header.implicitHeight + Theme.headerSpacing
                                                      + page.minimumHeight + 44)
                readonly property bool scrollsVertically: contentHeight > height + 0.5
                readonly property bool scrollsHorizontally: contentWidth > width + 0.5
                ScrollBar.vertical: ScrollBar {
                    objectName: "pageScrollBar"
                    policy: pageArea.scrollsVertically ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    Accessible.name: qsTr("Page")
                }
                ScrollBar.horizontal: ScrollBar {
                    policy: pageArea.scrollsHorizontally ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    Accessible.name: qsTr("Page")
                }

                ColumnLayout {
                    x: 22
                    y: 22
                    width: pageArea.contentWidth - 44
                    height: pageArea.contentHeight - 44
                    spacing: Theme.headerSpacing

                    SettingsHeroHeader {
                        id: header
                        objectName: "heroHeader"
                        Layout.fillWidth: true
                        viewModel: window.viewModel
                    }

                    Loader {
                        id: page
                        objectName: "page"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // The least the page needs: its own implicit height (the Actions
                        // page scrolls itself and asks for little).
                        readonly property real minimumHeight: item ? (item as Item).implicitHeight : 0
                        readonly property int tab: window.selectedTab
                        onTabChanged: load()
                        Component.onCompleted: load()
                        // A page file per tab, given what it needs as it is created.
                        function load() {
                            const files = ["GeneralTabView", "TriggersTabView", "ActionsTabView", "LogsTabView"]
                            const names = ["generalPage", "triggersPage", "actionsPage", "logsPage"]
                            const properties = { objectName: names[tab], viewModel: window.viewModel }
                            if (tab === SettingsTab.Case.Logs)
                                properties.logStore = window.logStore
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
}
