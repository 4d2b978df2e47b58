pragma Singleton
import QtQuick

// The interface's own dark colours, whatever the system appearance; created once.
QtObject {
    readonly property color accent: Qt.rgba(0.66, 0.33, 0.97, 1)
    readonly property color accentPressed: Qt.rgba(0.75, 0.52, 0.99, 1)
    readonly property color accentSoft: Qt.rgba(0.66, 0.33, 0.97, 0.18)
    readonly property color accentStrong: Qt.rgba(0.66, 0.33, 0.97, 0.36)
    readonly property color accentText: Qt.rgba(0.88, 0.77, 1.0, 1)
    readonly property color panelBackground: Qt.rgba(0.07, 0.07, 0.09, 1)
    readonly property color windowBackground: Qt.rgba(0.10, 0.10, 0.13, 1)
    readonly property color sidebarTop: Qt.rgba(0.17, 0.08, 0.32, 1)
    readonly property color sidebarBottom: Qt.rgba(0.08, 0.08, 0.12, 1)
    readonly property color selectionFill: Qt.rgba(1, 1, 1, 0.11)
    readonly property color cardFill: Qt.rgba(1, 1, 1, 0.055)
    readonly property color rowFill: Qt.rgba(0, 0, 0, 0.18)
    readonly property color hairline: Qt.rgba(1, 1, 1, 0.12)
    readonly property color sheetBackground: Qt.rgba(0.16, 0.16, 0.20, 1)
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.45)
    readonly property color textMuted: Qt.rgba(0.71, 0.68, 0.78, 1)
    readonly property color textDim: Qt.rgba(0.55, 0.52, 0.60, 1)
    readonly property color successText: Qt.rgba(0.67, 0.96, 0.76, 1)
    readonly property color successFill: Qt.rgba(0.22, 0.80, 0.43, 0.14)
    readonly property color successStroke: Qt.rgba(0.22, 0.80, 0.43, 0.30)
    readonly property color warningText: Qt.rgba(1.0, 0.82, 0.58, 1)
    readonly property color warningFill: Qt.rgba(1.0, 0.70, 0.25, 0.13)
    readonly property color warningStroke: Qt.rgba(1.0, 0.70, 0.25, 0.30)
    readonly property color dangerText: Qt.rgba(1.0, 0.55, 0.62, 1)
    readonly property color dangerFill: Qt.rgba(1.0, 0.27, 0.36, 0.13)
    readonly property color dangerStroke: Qt.rgba(1.0, 0.27, 0.36, 0.30)
    // Linear, top-leading to bottom-trailing.
    readonly property color heroGradientStart: Qt.rgba(0.29, 0.21, 0.40, 1)
    readonly property color heroGradientEnd: Qt.rgba(0.15, 0.18, 0.23, 1)
    readonly property color iconGradientStart: Qt.rgba(0.27, 0.11, 0.68, 1)
    readonly property color iconGradientEnd: Qt.rgba(0.13, 0.08, 0.24, 1)
    // The system's primary text colour on these dark backgrounds.
    readonly property color textPrimary: Qt.rgba(1, 1, 1, 0.92)
    readonly property color neutralBadgeFill: Qt.rgba(1, 1, 1, 0.07)
    // Controls: the white washes of buttons, pickers, tracks and segments at rest and pressed.
    readonly property color controlFill: Qt.rgba(1, 1, 1, 0.10)
    readonly property color controlFillPressed: Qt.rgba(1, 1, 1, 0.18)
    readonly property color borderedFill: Qt.rgba(1, 1, 1, 0.12)
    readonly property color borderedFillPressed: Qt.rgba(1, 1, 1, 0.20)
    readonly property color trackFill: Qt.rgba(1, 1, 1, 0.16)
    readonly property color segmentTrack: Qt.rgba(1, 1, 1, 0.08)
    readonly property color panelButtonFill: Qt.rgba(1, 1, 1, 0.04)
    readonly property color panelButtonFillPressed: Qt.rgba(1, 1, 1, 0.09)
    readonly property color knobFill: "white"
    readonly property color knobFillPressed: "#f0f0f0"
    readonly property color knobStroke: Qt.rgba(0, 0, 0, 0.25)
    // Popups and dialogs above the window.
    readonly property color popupFill: Qt.rgba(0.16, 0.16, 0.20, 1)
    // One of the five layers of the application icon's soft shadow.
    readonly property color shadowLayer: Qt.rgba(0, 0, 0, 0.22 / 5)
    // The welcome window's state marks.
    readonly property color stateGood: "#34c759"
    readonly property color stateMissing: "#ff9f0a"
}
