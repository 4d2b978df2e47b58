import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// Detection switch, slap sensitivity and cooldown, each written through at once; start at
// login; under them the live magnitude the detector sees.
ColumnLayout {
    id: page

    required property AppViewModel viewModel
    readonly property AppConfig config: viewModel.config

    spacing: 16

    SettingsCard {
        title: qsTr("Detection")
        subtitle: qsTr("Control how physical events are recognized.")
        Layout.alignment: Qt.AlignTop | Qt.AlignLeft

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                spacing: 12

                ColumnLayout {
                    spacing: 4
                    Text {
                        text: qsTr("Enable Detection")
                        font: Theme.styled(Theme.body, Font.DemiBold)
                        color: JoltPalette.textPrimary
                    }
                    Text {
                        text: qsTr("Listen for slap and USB events.")
                        font: Theme.callout
                        color: JoltPalette.textMuted
                    }
                }
                Item { Layout.fillWidth: true }
                AccentSwitch {
                    objectName: "detectionSwitch"
                    Accessible.name: qsTr("Enable Detection")
                    checked: page.config.detectionEnabled
                    // The trigger engine follows the setting.
                    onToggled: page.config.detectionEnabled = checked
                }
            }

            Divider {}

            SliderSettingRow {
                objectName: "sensitivityRow"
                title: qsTr("Slap Sensitivity")
                valueText: ViewText.sensitivityValue(page.config.sensitivity)
                detail: qsTr("Lower = more sensitive")
                value: page.config.sensitivity
                from: 0.1
                to: 0.5
                keyStep: 0.01
                onMoved: v => page.config.sensitivity = v
            }

            Divider {}

            SliderSettingRow {
                objectName: "cooldownRow"
                title: qsTr("Cooldown")
                valueText: ViewText.cooldownValue(page.config.slapCooldown)
                detail: qsTr("Seconds between triggers")
                value: page.config.slapCooldown
                from: 0.1
                to: 2.0
                keyStep: 0.1
                onMoved: v => page.config.slapCooldown = v
            }
        }
    }

    // Side by side under the detection card, filling the rest of the page: stacked, they
    // would run past the bottom of a window at its usual size, and the page does not scroll.
    RowLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 16

        SettingsCard {
            objectName: "startupCard"
            title: qsTr("Startup and Notifications")
            subtitle: qsTr("Joltmate in your desktop session.")
            Layout.preferredWidth: 1
            Layout.fillHeight: true

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text {
                        text: qsTr("Start at login")
                        font: Theme.styled(Theme.body, Font.DemiBold)
                        color: JoltPalette.textPrimary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Adds Joltmate to the session's autostart programs.")
                        font: Theme.callout
                        color: JoltPalette.textMuted
                        wrapMode: Text.WordWrap
                    }
                }
                AccentSwitch {
                    objectName: "startAtLoginSwitch"
                    Accessible.name: qsTr("Start at login")
                    checked: page.config.startAtLogin
                    // A write that fails leaves the setting as it was; the binding shows that.
                    onToggled: {
                        page.config.startAtLogin = checked
                        checked = Qt.binding(() => page.config.startAtLogin)
                    }
                }
            }

            Divider {}

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text {
                        text: qsTr("Notify when an action fails")
                        font: Theme.styled(Theme.body, Font.DemiBold)
                        color: JoltPalette.textPrimary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("A desktop notification says what went wrong; the Logs tab keeps it.")
                        font: Theme.callout
                        color: JoltPalette.textMuted
                        wrapMode: Text.WordWrap
                    }
                }
                AccentSwitch {
                    objectName: "notifyOnFailureSwitch"
                    Accessible.name: qsTr("Notify when an action fails")
                    checked: page.config.notifyOnFailure
                    onToggled: page.config.notifyOnFailure = checked
                }
            }
        }

        SettingsCard {
            objectName: "magnitudeCard"
            title: qsTr("Live Magnitude")
            subtitle: qsTr("Filtered acceleration over the last 10 seconds; the dashed line is the sensitivity.")
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            fillsHeight: true

            SourceStatus {
                id: slapStatus
                viewModel: page.viewModel
                kind: "slap"
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 60
                implicitHeight: 70
                radius: 8
                color: JoltPalette.rowFill
                border.width: 1
                border.color: JoltPalette.hairline

                MagnitudePlot {
                    objectName: "magnitudePlot"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: slapStatus.running
                    viewModel: page.viewModel
                    threshold: page.config.sensitivity
                    lineColor: JoltPalette.accentText
                    thresholdColor: JoltPalette.warningText
                    markColor: JoltPalette.dangerText
                    gridColor: JoltPalette.hairline
                    // While testing, each slap's peak in g against the dashed threshold.
                    showsPeaks: page.viewModel.slapTestMode
                    labelFill: JoltPalette.panelBackground
                }
                ColumnLayout {
                    objectName: "noAccelerometer"
                    visible: !slapStatus.running
                    anchors.centerIn: parent
                    width: parent.width - 40
                    spacing: 4
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr("No accelerometer")
                        font: Theme.styled(Theme.body, Font.DemiBold)
                        color: JoltPalette.textMuted
                    }
                    Text {
                        Layout.fillWidth: true
                        text: slapStatus.text
                        font: Theme.callout
                        color: JoltPalette.textDim
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }

            // "Test your slap": slaps run nothing; each one's peak against the threshold,
            // and the sensitivity set just under the weakest of the last three.
            RowLayout {
                Layout.fillWidth: true
                visible: slapStatus.running
                spacing: 8
                AccentSwitch {
                    objectName: "slapTestSwitch"
                    Accessible.name: qsTr("Test your slap")
                    checked: page.viewModel.slapTestMode
                    onToggled: page.viewModel.slapTestMode = checked
                }
                Text {
                    objectName: "slapTestLine"
                    Layout.fillWidth: true
                    text: !page.viewModel.slapTestMode ? qsTr("Test your slap")
                          : page.viewModel.testedSlaps.length === 0
                            ? qsTr("Slap the laptop: nothing runs while testing.")
                            : ViewText.slapTestLine(page.viewModel.testedSlaps[0],
                                                    page.config.sensitivity)
                    font: Theme.callout
                    color: JoltPalette.textMuted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                BorderedButton {
                    objectName: "applyTestedButton"
                    visible: page.viewModel.slapTestMode
                    enabled: page.viewModel.testedSlaps.length > 0
                    text: qsTr("Set Sensitivity")
                    onClicked: page.viewModel.applyTestedSensitivity()
                }
            }
        }
    }

    // Leaving the tab ends the test.
    Component.onDestruction: viewModel.slapTestMode = false
}
