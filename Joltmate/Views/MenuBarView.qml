pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The tray panel: status, the detection switch, the two triggers, the panic banner and the
// commands. It keeps no state: everything is read from the coordinator as it changes.
Rectangle {
    id: panel

    required property AppViewModel viewModel
    required property Updater updaterController
    // The window system's actions: open settings, dismiss, quit.
    required property TrayPanel host

    readonly property AppConfig config: viewModel.config
    readonly property triggerSettings triggers: viewModel.triggerSettings

    // The panel's fixed width; its height follows the content.
    width: 340
    implicitHeight: sections.implicitHeight + 28
    height: implicitHeight
    color: JoltPalette.panelBackground

    component Card: Rectangle {
        default property alias content: inner.data
        property alias spacing: inner.spacing
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 24
        radius: 10
        color: JoltPalette.cardFill
        border.width: 1
        border.color: JoltPalette.hairline
        ColumnLayout {
            id: inner
            anchors.fill: parent
            anchors.margins: 12
        }
    }

    ColumnLayout {
        id: sections
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            spacing: 12
            AppIconBadge { size: 42 }
            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                Text {
                    text: "Joltmate"
                    font: Theme.headline
                    color: "white"
                }
                Text {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    // The panel's state, read out: a plain Text is not in the accessible tree.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    // Read again whenever the panel opens.
                    text: panel.host.openedAt, MenuBarText.statusLine(panel.config.detectionEnabled,
                                                                      panel.viewModel.lastTriggerDate)
                    font: Theme.caption
                    color: JoltPalette.textMuted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }

        Card {
            objectName: "detectionCard"
            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                StatusIcon {
                    objectName: "detectionIcon"
                    symbol: panel.config.detectionEnabled ? "waveform.path.ecg" : "pause.fill"
                    tone: panel.config.detectionEnabled ? StatusIcon.Tone.Success
                                                        : StatusIcon.Tone.Neutral
                }
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Detection")
                        font: Theme.styled(Theme.callout, Font.DemiBold)
                        color: "white"
                    }
                    Text {
                        objectName: "detectionDetail"
                        Layout.fillWidth: true
                        text: panel.config.detectionEnabled ? qsTr("Watching enabled triggers")
                                                            : qsTr("Triggers are paused")
                        font: Theme.caption
                        color: JoltPalette.textMuted
                    }
                }
                AccentSwitch {
                    objectName: "detectionSwitch"
                    Accessible.name: qsTr("Enable Detection")
                    checked: panel.config.detectionEnabled
                    // The trigger engine follows the setting.
                    onToggled: panel.config.detectionEnabled = checked
                }
            }
        }

        Card {
            objectName: "triggersCard"
            spacing: 9
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: qsTr("Triggers")
                    font: Theme.styled(Theme.caption, Font.DemiBold)
                    color: JoltPalette.textMuted
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "triggerCount"
                    text: MenuBarText.triggerCount(panel.triggers)
                    font: Theme.caption
                    color: JoltPalette.textDim
                }
            }
            Repeater {
                model: ViewText.triggerKinds()

                TriggerSummaryRow {
                    required property var modelData
                    readonly property var trigger: panel.triggers.config(modelData.kind)
                    // With detection on but its source out of reach, the row says why.
                    readonly property string note: panel.host.openedAt,
                                                   panel.host.sourceNote(modelData.kind)
                    objectName: modelData.kind + "Row"
                    symbol: modelData.symbol
                    title: modelData.title
                    // The USB row counts the device rules that answer before it.
                    readonly property string rules: modelData.kind === "usb"
                                                    ? MenuBarText.deviceRuleCount(panel.viewModel.deviceRules.count)
                                                    : ""
                    detail: MenuBarText.triggerDetail(ViewText.actionTitle(trigger.actionType), rules, note)
                    isEnabled: trigger.isEnabled
                    paused: !panel.viewModel.config.detectionEnabled
                    sourceMissing: note.length > 0
                }
            }
        }

        // The newest unattended run failed: what and why, until a run succeeds.
        Card {
            objectName: "lastFailureCard"
            visible: panel.viewModel.lastFailure.length > 0
            WarningLine {
                objectName: "lastFailureLine"
                maximumLineCount: 3
                // Read again whenever the panel opens, as the status line.
                text: panel.host.openedAt, MenuBarText.lastFailure(panel.viewModel.lastFailedAction,
                                                                   panel.viewModel.lastFailure,
                                                                   panel.viewModel.lastFailureDate)
            }
        }

        PanicBanner {
            objectName: "panicBanner"
            visible: panel.viewModel.isPanicActive
            onRestoreRequested: panel.viewModel.restoreWindows()
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true
            MenuPanelButtonStyle {
                objectName: "settingsButton"
                text: qsTr("Settings")
                symbol: "gearshape.fill"
                kind: MenuPanelButtonStyle.Kind.Primary
                onClicked: panel.host.openSettings()
            }
            RowLayout {
                visible: updatesButton.visible || contactButton.visible
                spacing: 8
                Layout.fillWidth: true
                // Offered only where the deployment configured them (share/joltmate/.env).
                MenuPanelButtonStyle {
                    id: updatesButton
                    objectName: "updatesButton"
                    visible: panel.updaterController.isConfigured
                    text: qsTr("Updates")
                    symbol: "arrow.triangle.2.circlepath"
                    kind: MenuPanelButtonStyle.Kind.Secondary
                    Layout.preferredWidth: 1
                    onClicked: {
                        panel.updaterController.checkForUpdates()
                        panel.host.dismiss()
                    }
                }
                MenuPanelButtonStyle {
                    id: contactButton
                    objectName: "contactButton"
                    visible: panel.host.hasContact
                    text: qsTr("Contact")
                    symbol: "envelope.fill"
                    kind: MenuPanelButtonStyle.Kind.Secondary
                    Layout.preferredWidth: 1
                    onClicked: {
                        panel.host.openContact()
                        panel.host.dismiss()
                    }
                }
            }
        }

        Divider {}

        MenuPanelButtonStyle {
            objectName: "quitButton"
            text: qsTr("Quit Joltmate")
            symbol: "power"
            kind: MenuPanelButtonStyle.Kind.Quiet
            onClicked: panel.host.quit()
        }
    }
}
