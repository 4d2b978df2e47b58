import QtQuick
import QtQuick.Window
import QtTest
import Joltmate.Views
import Joltmate.Tests

// The settings window on a screen smaller than its ideal size: it opens within the
// screen's free area, and every page can be scrolled whole into view, with the scroll bar
// showing.
TestCase {
    id: testCase
    name: "SmallScreen"
    when: windowShown
    visible: true

    Component {
        id: windowComponent
        SettingsView {}
    }

    function init() {
        TestContext.reset()
    }

    function openWindow() {
        const window = createTemporaryObject(windowComponent, testCase,
                                             { viewModel: TestContext.viewModel, logStore: TestContext.logStore })
        window.show()
        waitForRendering(window.contentItem)
        return window
    }

    function test_opensWithinTheFreeArea() {
        const window = openWindow()
        verify(Screen.desktopAvailableWidth < 1060 + 400, "screen " + Screen.desktopAvailableWidth)
        verify(window.width <= Screen.desktopAvailableWidth, window.width + " > " + Screen.desktopAvailableWidth)
        verify(window.height <= Screen.desktopAvailableHeight, window.height + " > " + Screen.desktopAvailableHeight)
        verify(window.minimumWidth <= window.width)
        verify(window.minimumHeight <= window.height)
        // Not shrunk for nothing: the ideal size where it fits, else the whole free area.
        compare(window.width, Math.min(1060, Screen.desktopAvailableWidth))
        compare(window.height, Math.min(780, Screen.desktopAvailableHeight))
    }

    // Each page, scrolled to its end, shows its last card whole; a page that needs
    // scrolling shows its scroll bar.
    function test_everyPageCanBeScrolledIntoView_data() {
        return [
            { tag: "general", tab: 0, last: "magnitudeCard" },
            { tag: "triggers", tab: 1, last: "usbCard" },
            { tag: "logs", tab: 3, last: "entryList" },
        ]
    }
    function test_everyPageCanBeScrolledIntoView(data) {
        for (let i = 0; i < 12; ++i)
            TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        const window = openWindow()
        window.selectedTab = data.tab
        waitForRendering(window.contentItem)
        const area = findChild(window.contentItem, "pageArea")
        const bar = findChild(window.contentItem, "pageScrollBar")
        // 2: ScrollBar.AlwaysOn
        compare(bar.visible && bar.policy === 2, area.contentHeight > area.height + 0.5)
        area.contentY = area.contentHeight - area.height
        area.contentX = area.contentWidth - area.width
        waitForRendering(window.contentItem)
        const card = findChild(window.contentItem, data.last)
        verify(card && card.height > 0, data.last)
        const bottom = card.mapToItem(area, 0, card.height).y
        verify(bottom <= area.height, data.last + " ends at " + bottom + " of " + area.height)
        const right = card.mapToItem(area, card.width, 0).x
        verify(right <= area.width, data.last + " ends at x " + right + " of " + area.width)
    }
}
