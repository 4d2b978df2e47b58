import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The header band: detection state, last trigger and the two detection figures.
RowLayout {
    id: header

    required property AppViewModel viewModel
    readonly property AppConfig config: viewModel.config
    // Redrawn every few seconds so "min ago" keeps counting while the window stays open.
    property date now: new Date()

    spacing: 18

    Timer {
        interval: 5000
        running: true
        repeat: true
        onTriggered: header.now = new Date()
    }

    GradientPanel {
        Layout.fillWidth: true
        Layout.preferredHeight: texts.implicitHeight + 40
        startColor: JoltPalette.heroGradientStart
        endColor: JoltPalette.heroGradientEnd

        ColumnLayout {
            id: texts
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 20
            spacing: 10

            BrandBadge {
                objectName: "detectionBadge"
                text: header.config.detectionEnabled ? qsTr("Detection active") : qsTr("Detection disabled")
                tone: header.config.detectionEnabled ? BrandBadge.Tone.Success : BrandBadge.Tone.Neutral
            }
            Text {
                objectName: "heroTitle"
                Layout.fillWidth: true
                // With detection off nothing is ready: say so rather than the opposite.
                text: header.config.detectionEnabled ? qsTr("Slap and USB automations are ready.")
                                                     : qsTr("Slap and USB automations are paused.")
                font: Theme.styled(Theme.title2, Font.Bold)
                color: JoltPalette.textPrimary
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "heroSubtitle"
                // `now` only makes the binding read the clock again.
                text: header.now, ViewText.heroSubtitle(header.config.detectionEnabled,
                                                        header.viewModel.lastTriggerDate)
                font: Theme.callout
                color: JoltPalette.textMuted
            }
            RowLayout {
                spacing: 8
                BrandBadge {
                    objectName: "sensitivityBadge"
                    text: ViewText.sensitivityBadge(header.config.sensitivity)
                }
                BrandBadge {
                    objectName: "cooldownBadge"
                    text: ViewText.cooldownBadge(header.config.slapCooldown)
                }
            }
        }
    }

    GradientPanel {
        Layout.preferredWidth: 238
        Layout.preferredHeight: 136
        startColor: JoltPalette.iconGradientStart
        endColor: JoltPalette.iconGradientEnd

        AppIconBadge {
            anchors.centerIn: parent
            size: 110
        }
    }
}
