import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// Detection switch, slap sensitivity and cooldown, each written through at once; under
// them the live magnitude the detector sees.
ColumnLayout {
    id: page

    required property QtObject viewModel
    readonly property QtObject config: viewModel.config

    spacing: 16

    SettingsCard {
        title: "Detection"
        subtitle: "Control how physical events are recognized."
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
                        text: "Enable Detection"
                        font: Theme.styled(Theme.body, Font.DemiBold)
                        color: JoltPalette.textPrimary
                    }
                    Text {
                        text: "Listen for slap and USB events."
                        font: Theme.callout
                        color: JoltPalette.textMuted
                    }
                }
                Item { Layout.fillWidth: true }
                AccentSwitch {
                    objectName: "detectionSwitch"
                    Accessible.name: "Enable Detection"
                    checked: page.config.detectionEnabled
                    onToggled: {
                        const enabled = checked
                        page.config.detectionEnabled = enabled
                        page.viewModel.triggerEngine.setDetectionEnabled(enabled)
                    }
                }
            }

            Divider {}

            SliderSettingRow {
                objectName: "sensitivityRow"
                title: "Slap Sensitivity"
                valueText: ViewText.sensitivityValue(page.config.sensitivity)
                detail: "Lower = more sensitive"
                value: page.config.sensitivity
                from: 0.1
                to: 0.5
                onMoved: v => page.config.sensitivity = v
            }

            Divider {}

            SliderSettingRow {
                objectName: "cooldownRow"
                title: "Cooldown"
                valueText: ViewText.cooldownValue(page.config.slapCooldown)
                detail: "Seconds between triggers"
                value: page.config.slapCooldown
                from: 0.1
                to: 2.0
                onMoved: v => page.config.slapCooldown = v
            }
        }
    }

    Item { Layout.fillHeight: true }
}
