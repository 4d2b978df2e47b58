pragma Singleton
import QtQuick
import Joltmate.Views

// Text styles (the macOS sizes in points, one point = one device-independent pixel) and
// the fixed metrics shared by the windows.
QtObject {
    readonly property string systemFamily: ViewText.systemFontFamily
    readonly property string fixedFamily: ViewText.fixedFontFamily

    readonly property font title: Qt.font({ family: systemFamily, pixelSize: 22 })
    readonly property font title2: Qt.font({ family: systemFamily, pixelSize: 17 })
    readonly property font title3: Qt.font({ family: systemFamily, pixelSize: 15 })
    readonly property font headline: Qt.font({ family: systemFamily, pixelSize: 13, weight: Font.DemiBold })
    readonly property font body: Qt.font({ family: systemFamily, pixelSize: 13 })
    readonly property font callout: Qt.font({ family: systemFamily, pixelSize: 12 })
    readonly property font caption: Qt.font({ family: systemFamily, pixelSize: 10 })
    readonly property font caption2: Qt.font({ family: systemFamily, pixelSize: 10, weight: Font.Medium })

    // What the window's content needs once its pages scroll: the sidebar beside the
    // narrowest page area, and the header above a few rows of a page.
    readonly property int pageMinimumWidth: 600
    readonly property int windowMinimumWidth: sidebarWidth + pageMinimumWidth + 44
    readonly property int windowMinimumHeight: 540
    readonly property int windowIdealWidth: 1060
    readonly property int windowIdealHeight: 780
    readonly property int sidebarWidth: 220
    readonly property int triggerCardHeight: 292
    readonly property int actionCardHeight: 236
    // Between the header band and the page under it.
    readonly property int headerSpacing: 18

    // A text style with another weight (or the fixed design), same size.
    function styled(style, weight, fixed) {
        return Qt.font({ family: fixed ? fixedFamily : style.family, pixelSize: style.pixelSize,
                         weight: weight === undefined ? style.weight : weight })
    }
}
