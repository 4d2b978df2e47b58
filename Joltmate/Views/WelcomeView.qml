import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The welcome window's content: what Joltmate does, whether this session lets it control
// other applications' windows and whether the accelerometer can be read, as the host last
// asked (every 2 s while this is shown).
Rectangle {
    id: view

    required property WelcomeWindow host
    readonly property bool hasAccessibility: host.windowControl
    // Beyond window control, the other thing a Linux user may have to grant.
    readonly property int accelerometerState: host.accelerometerAccess
    // The last grant's outcome, shown until the state changes on its own.
    property string grantNote: ""

    onAccelerometerStateChanged: grantNote = ""
    // The last attempt to turn on the desktop's integration (GNOME's extension), shown
    // until trust changes.
    property string integrationNote: ""
    onHasAccessibilityChanged: integrationNote = ""

    Connections {
        target: view.host
        // The state is read again right after a grant, before its outcome is shown.
        function onGrantChanged() {
            if (view.host.grantRunning)
                return
            view.grantNote = view.host.grantOutcome
        }
    }

    implicitWidth: 500
    implicitHeight: 500
    color: JoltPalette.windowBackground

    // The host asks while this is on screen, until the window closes.
    Binding {
        target: view.host
        property: "watched"
        value: view.Window.window !== null && view.Window.window.visible
    }

    component StateIcon: Rectangle {
        property bool good
        implicitWidth: 22
        implicitHeight: 22
        radius: good ? 11 : 3
        color: good ? JoltPalette.stateGood : JoltPalette.stateMissing
        Text {
            anchors.centerIn: parent
            text: parent.good ? "\u2713" : "!"
            font.pixelSize: 14
            font.bold: true
            color: "white"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        // Tighter than the macOS window's 24: it holds the accelerometer row as well.
        spacing: 12

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                symbol: "hand.raised.fill"
                size: 48
                color: JoltPalette.accent
            }
            Text {
                objectName: "title"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Welcome to %1").arg(view.host.applicationName)
                font: Theme.styled(Theme.title, Font.DemiBold)
                color: JoltPalette.textPrimary
            }
            Text {
                objectName: "version"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Version %1").arg(view.host.versionText)
                font: Theme.callout
                color: JoltPalette.textMuted
            }
        }

        Text {
            Layout.fillWidth: true
            text: view.host.introText
            font: Theme.body
            color: JoltPalette.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Divider {}

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 12

            Text {
                text: qsTr("Required Permission")
                font: Theme.headline
                color: JoltPalette.textPrimary
            }
            RowLayout {
                spacing: 12
                StateIcon {
                    objectName: "accessibilityIcon"
                    good: view.hasAccessibility
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text {
                        text: ViewText.windowControlTitle
                        font: Theme.styled(Theme.body, Font.Medium)
                        color: JoltPalette.textPrimary
                    }
                    Text {
                        objectName: "accessibilityStatus"
                        Layout.fillWidth: true
                        text: view.hasAccessibility ? qsTr("Permission granted")
                              : view.integrationNote !== "" ? view.integrationNote
                              : view.host.hasIntegration ? view.host.integrationNeededText
                              : view.host.missingText
                        font: Theme.callout
                        color: JoltPalette.textMuted
                        wrapMode: Text.WordWrap
                    }
                }
            }
            // Right under its row: the accelerometer row has a button of its own.
            ProminentButton {
                objectName: "openSettingsButton"
                visible: !view.hasAccessibility && !view.host.hasIntegration
                text: ViewText.windowControlHelpButton
                onClicked: view.host.openAccessibilitySettings()
            }
            // GNOME on Wayland: the extension is turned on from here; trust follows once it
            // answers (the 2 s check), at once when GNOME already has it.
            ProminentButton {
                objectName: "enableIntegrationButton"
                visible: !view.hasAccessibility && view.host.hasIntegration
                text: view.host.integrationTitle
                onClicked: {
                    // The host asks the session again before it answers.
                    view.host.enableIntegration()
                    view.integrationNote = view.hasAccessibility ? "" : view.host.integrationOutcome
                }
            }
            RowLayout {
                spacing: 12
                StateIcon {
                    objectName: "accelerometerIcon"
                    good: view.accelerometerState === WelcomeWindow.Readable
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Accelerometer")
                            font: Theme.styled(Theme.body, Font.Medium)
                            color: JoltPalette.textPrimary
                        }
                        // Installs the udev rule; polkit asks for the administrator's
                        // password.
                        ProminentButton {
                            objectName: "grantAccessButton"
                            visible: view.host.canGrantAccess
                                     && (view.accelerometerState === WelcomeWindow.NotReadable
                                         || view.host.grantRunning)
                            enabled: !view.host.grantRunning
                            opacity: enabled ? 1 : 0.45
                            text: qsTr("Allow Access")
                            onClicked: view.host.grantAccelerometerAccess()
                        }
                    }
                    Text {
                        objectName: "accelerometerStatus"
                        Layout.fillWidth: true
                        text: view.host.grantRunning
                              ? qsTr("Waiting for the administrator's password\u2026")
                              : view.grantNote !== ""
                                ? view.grantNote
                                : view.accelerometerState === WelcomeWindow.Readable
                                  ? qsTr("Readable, or none in this computer")
                                  : view.accelerometerState === WelcomeWindow.NotReadable
                                    ? qsTr("Not readable: install the udev rule (see help)")
                                    : qsTr("Cannot tell whether it can be read")
                        font: Theme.callout
                        color: JoltPalette.textMuted
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            // Never a dead end: where window control cannot be had, the user goes on
            // without it, told on the line below what will not work.
            ProminentButton {
                id: getStarted
                objectName: "getStartedButton"
                Layout.fillWidth: true
                text: view.hasAccessibility ? qsTr("Get Started")
                                            : qsTr("Continue Without Window Control")
                font: Theme.body
                padding: 8
                contentItem: Text {
                    text: getStarted.text
                    font: Theme.body
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                }
                onClicked: view.host.close()
            }
            Text {
                objectName: "footnote"
                Layout.fillWidth: true
                visible: !view.hasAccessibility
                text: (view.host.hasIntegration ? view.host.integrationFootnote
                                                : view.host.footnoteText) + " " +
                      qsTr("Until then panic mode only mutes the sound and Show Desktop does nothing.")
                font: Theme.caption
                color: JoltPalette.textDim
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }
}
