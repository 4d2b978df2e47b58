pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The brand row and the four tab buttons on the sidebar gradient.
Rectangle {
    id: sidebar

    required property AppViewModel viewModel
    property int selectedTab: SettingsTab.Case.General
    // Without a tray the panel cannot be reached: its "Restore Windows" is offered here.
    property bool offersRestore: false
    signal tabSelected(int tab)

    implicitWidth: Theme.sidebarWidth
    Layout.preferredWidth: Theme.sidebarWidth
    Layout.fillHeight: true
    gradient: Gradient {
        GradientStop { position: 0; color: JoltPalette.sidebarTop }
        GradientStop { position: 1; color: JoltPalette.sidebarBottom }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: JoltPalette.hairline
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 20

        RowLayout {
            Layout.topMargin: 10
            spacing: 12

            AppIconBadge { size: 44 }
            ColumnLayout {
                spacing: 2
                Text {
                    text: "Joltmate"
                    font: Theme.styled(Theme.headline, Font.Bold)
                    color: JoltPalette.textPrimary
                }
                Text {
                    text: qsTr("Control center")
                    font: Theme.callout
                    color: JoltPalette.textMuted
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Repeater {
                model: SettingsTab.count

                delegate: Rectangle {
                    id: tabButton
                    required property int index
                    readonly property bool selected: sidebar.selectedTab === index
                    readonly property color contentColor: selected ? "white" : JoltPalette.textMuted

                    objectName: "tabButton" + index
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: SettingsTab.titles[index]
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: sidebar.tabSelected(index)
                    Keys.onSpacePressed: sidebar.tabSelected(index)
                    Keys.onReturnPressed: sidebar.tabSelected(index)
                    Keys.onEnterPressed: sidebar.tabSelected(index)
                    Layout.fillWidth: true
                    implicitHeight: label.implicitHeight + 20
                    radius: 8
                    color: selected ? JoltPalette.selectionFill : "transparent"
                    border.width: 1
                    border.color: selected ? JoltPalette.hairline : "transparent"

                    RowLayout {
                        id: label
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 11

                        IconTile {
                            symbol: SettingsTab.symbols[tabButton.index]
                            symbolSize: 14
                            symbolColor: tabButton.contentColor
                        }
                        Text {
                            text: SettingsTab.titles[tabButton.index]
                            font: Theme.styled(Theme.body, Font.DemiBold)
                            color: tabButton.contentColor
                        }
                        Item { Layout.fillWidth: true }
                    }

                    TapHandler {
                        onTapped: sidebar.tabSelected(tabButton.index)
                    }
                    FocusRing { targetRadius: 8 }
                }
            }
        }

        Item { Layout.fillHeight: true }

        PanicBanner {
            objectName: "panicBanner"
            visible: sidebar.offersRestore && sidebar.viewModel.isPanicActive
            onRestoreRequested: sidebar.viewModel.restoreWindows()
        }
    }
}
