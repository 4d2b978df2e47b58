import QtQuick
import QtTest
import Joltmate.Views
import Joltmate.Tests

TestCase {
    id: testCase
    name: "SettingsWindow"
    when: windowShown
    visible: true

    Component {
        id: windowComponent
        SettingsView {}
    }

    function init() {
        TestContext.reset()
    }

    function openWindow(hasTray = true) {
        const window = createTemporaryObject(windowComponent, testCase,
                                             { viewModel: TestContext.viewModel, logStore: TestContext.logStore,
                                               hasTray: hasTray })
        window.show()
        waitForRendering(window.contentItem)
        return window
    }

    function pageName(window) {
        return findChild(window.contentItem, "page").item.objectName
    }

    function test_opensOnGeneralAndSwitchesByTheSidebar() {
        const window = openWindow()
        compare(window.width, 1060)
        compare(window.height, 780)
        // What the content needs once the pages scroll: sidebar, 600 of page, margins.
        compare(window.minimumWidth, 864)
        compare(window.minimumHeight, 540)
        compare(pageName(window), "generalPage")
        const names = ["generalPage", "triggersPage", "actionsPage", "logsPage"]
        for (const tab of [2, 1, 3, 0]) {
            mouseClick(findChild(window.contentItem, "tabButton" + tab))
            compare(window.selectedTab, tab)
            compare(pageName(window), names[tab])
        }
    }

    function test_rawTabBinding_data() {
        return [
            { tag: "general", value: 0, tab: 0 },
            { tag: "triggers", value: 1, tab: 1 },
            { tag: "actions", value: 2, tab: 2 },
            { tag: "logs", value: 3, tab: 3 },
            { tag: "seven falls back to general", value: 7, tab: 0 },
            { tag: "negative falls back to general", value: -1, tab: 0 },
        ]
    }
    function test_rawTabBinding(data) {
        const window = openWindow()
        window.selectedTab = 3
        window.selectTabRaw(data.value)
        compare(window.selectedTab, data.tab)
    }

    function test_switchingTabsDropsThePendingAlert() {
        const window = openWindow()
        window.selectedTab = 1
        const page = findChild(window.contentItem, "page").item
        page.actionValidation(2) // Shell Script without a script
        verify(page.showScriptAlert)
        window.selectedTab = 0
        window.selectedTab = 1
        const fresh = findChild(window.contentItem, "page").item
        verify(!fresh.showScriptAlert)
        compare(fresh.alertMessage, "")
    }

    function test_goToActionsSwitchesTheWindow() {
        const window = openWindow()
        window.selectedTab = 1
        const page = findChild(window.contentItem, "page").item
        page.actionValidation(5) // Open App without an application
        const alert = findChild(page, "scriptAlert")
        tryVerify(() => alert.opened)
        compare(alert.title, "Script Not Configured")
        mouseClick(findChild(alert.footer, "acceptButton"))
        tryCompare(window, "selectedTab", 2)
    }

    // "Go to Actions" before "Cancel"; Return takes it, also with Cancel focused; Esc cancels.
    function test_alertButtonsAndKeys() {
        const window = openWindow()
        window.requestActivate()
        tryVerify(() => window.active)
        window.selectedTab = 1
        let page = findChild(window.contentItem, "page").item
        page.actionValidation(5)
        let alert = findChild(page, "scriptAlert")
        tryVerify(() => alert.opened)
        const accept = findChild(alert.footer, "acceptButton")
        const cancel = findChild(alert.footer, "cancelButton")
        compare(accept.text, "Go to Actions")
        verify(accept.mapToItem(null, 0, 0).x < cancel.mapToItem(null, 0, 0).x)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !alert.visible)
        compare(window.selectedTab, 1)
        verify(window.visible) // Esc closed the alert, not the window
        page.actionValidation(5)
        tryVerify(() => alert.opened)
        cancel.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(window, "selectedTab", 2)
    }

    function test_headerFollowsTheSettings() {
        const window = openWindow()
        const config = TestContext.viewModel.config
        const badge = findChild(window.contentItem, "detectionBadge")
        const subtitle = findChild(window.contentItem, "heroSubtitle")
        compare(badge.text, "Detection active")
        compare(badge.tone, BrandBadge.Tone.Success)
        config.detectionEnabled = false
        compare(badge.text, "Detection disabled")
        compare(badge.tone, BrandBadge.Tone.Neutral)
        compare(subtitle.text, "Turn on detection to listen for slap and USB events.")
        config.sensitivity = 0.35
        config.slapCooldown = 2.0
        compare(findChild(window.contentItem, "sensitivityBadge").text, "Sensitivity 0.35g")
        compare(findChild(window.contentItem, "cooldownBadge").text, "Cooldown 2.0s")
    }

    Component {
        id: handOnBlack
        Rectangle {
            width: 48
            height: 48
            color: "black"
            SymbolIcon {
                anchors.centerIn: parent
                symbol: "hand.raised.fill"
                size: 40
                color: "#ff0000"
            }
        }
    }

    // The raised hand is drawn, not taken from the icon font (which lacks it), in the
    // colour asked for.
    function test_raisedHandIsDrawnInItsColour() {
        const tile = createTemporaryObject(handOnBlack, testCase)
        waitForRendering(tile)
        const image = grabImage(tile)
        // The palm's middle, and a corner the hand leaves free.
        const palm = image.pixel(26, 34)
        verify(palm.r > 0.9 && palm.g < 0.1 && palm.b < 0.1, "palm: " + palm)
        compare(image.pixel(2, 2), Qt.rgba(0, 0, 0, 1))
    }

    // At the smallest window every card can be scrolled whole into view.
    function test_cardsFitAtTheSmallestSize_data() {
        return [
            { tag: "general", tab: 0, cards: ["magnitudeCard", "startupCard"] },
            { tag: "triggers", tab: 1, cards: ["slapCard", "usbCard"] },
        ]
    }
    function test_cardsFitAtTheSmallestSize(data) {
        const window = openWindow()
        window.width = window.minimumWidth
        window.height = window.minimumHeight
        mouseClick(findChild(window.contentItem, "tabButton" + data.tab))
        waitForRendering(window.contentItem)
        const area = findChild(window.contentItem, "pageArea")
        area.contentY = area.contentHeight - area.height
        waitForRendering(window.contentItem)
        for (const name of data.cards) {
            const card = findChild(window.contentItem, name)
            verify(card.height > 0, name)
            const bottom = card.mapToItem(window.contentItem, 0, card.height).y
            verify(bottom <= window.height - 22, name + " ends at " + bottom)
        }
    }

    // The Actions page's cards scroll up to the header's lower edge and go under it: no
    // strip of a card is left cut off in the gap below the header.
    function test_actionCardsScrollUnderTheHeader() {
        const window = openWindow()
        window.selectedTab = 2
        waitForRendering(window.contentItem)
        const header = findChild(window.contentItem, "heroHeader")
        const scroll = findChild(window.contentItem, "actionsScroll")
        const first = findChild(window.contentItem, "soundCard")
        const headerBottom = header.mapToItem(window.contentItem, 0, header.height).y
        compare(scroll.mapToItem(window.contentItem, 0, 0).y, headerBottom)
        // At rest the first row keeps its distance from the header.
        compare(first.mapToItem(window.contentItem, 0, 0).y, headerBottom + Theme.headerSpacing)
        // Scrolled a little: the card is cut at the header's edge, and the gap's top row
        // is the page's background.
        scroll.contentItem.contentY = Theme.headerSpacing + 10
        waitForRendering(window.contentItem)
        compare(first.mapToItem(window.contentItem, 0, 0).y, headerBottom - 10)
        const image = grabImage(window.contentItem)
        const x = first.mapToItem(window.contentItem, first.width / 2, 0).x
        const top = image.pixel(x, headerBottom)
        const background = JoltPalette.panelBackground
        verify(Math.abs(top.r - background.r) < 0.02 && Math.abs(top.g - background.g) < 0.02
               && Math.abs(top.b - background.b) < 0.02, "under the header: " + top)
        // At the end the last row ends inside the page, with a margin below it.
        findChild(window.contentItem, "actionsPage").scrollToEnd()
        waitForRendering(window.contentItem)
        const last = findChild(window.contentItem, "appleScriptCard")
        const bottom = last.mapToItem(window.contentItem, 0, last.height).y
        const pageBottom = scroll.mapToItem(window.contentItem, 0, scroll.height).y
        verify(bottom <= pageBottom - 6, "last row ends at " + bottom + " of " + pageBottom)
    }

    function engagePanic() {
        TestContext.runPanic()
        tryCompare(TestContext.viewModel, "isPanicActive", true)
    }

    // The panel's banner stands in the sidebar only when no tray offers the panel.
    function test_panicBanner_data() {
        return [
            { tag: "tray, panic off", hasTray: true, panic: false, shown: false },
            { tag: "tray, panic on", hasTray: true, panic: true, shown: false },
            { tag: "no tray, panic off", hasTray: false, panic: false, shown: false },
            { tag: "no tray, panic on", hasTray: false, panic: true, shown: true },
        ]
    }
    function test_panicBanner(data) {
        const window = openWindow(data.hasTray)
        if (data.panic)
            engagePanic()
        const banner = findChild(window.contentItem, "panicBanner")
        compare(banner.visible, data.shown)
        if (!data.shown)
            return
        compare(findChild(banner, "panicTitle").text, "Panic mode is active")
        compare(findChild(banner, "restoreButton").text, "Restore Windows")
        // Below the tab list, inside the sidebar, whole on screen at the smallest size.
        window.height = window.minimumHeight
        waitForRendering(window.contentItem)
        const tabs = findChild(window.contentItem, "tabButton3")
        const top = banner.mapToItem(window.contentItem, 0, 0).y
        verify(top > tabs.mapToItem(window.contentItem, 0, tabs.height).y)
        verify(top + banner.height <= window.height)
        verify(banner.mapToItem(window.contentItem, banner.width, 0).x <= Theme.sidebarWidth)
    }

    function test_restoreButtonRestoresAndTheBannerGoes() {
        const window = openWindow(false)
        engagePanic()
        compare(TestContext.workspaceJournal(), ["hide Editor"])
        const banner = findChild(window.contentItem, "panicBanner")
        mouseClick(findChild(banner, "restoreButton"))
        compare(TestContext.viewModel.isPanicActive, false)
        verify(!TestContext.isPanicEngaged())
        compare(TestContext.workspaceJournal(), ["hide Editor", "unhide Editor", "activate Editor"])
        verify(!banner.visible)
    }

    function test_bannerGoesWhenATriggerEndsPanic() {
        const window = openWindow(false)
        engagePanic()
        const banner = findChild(window.contentItem, "panicBanner")
        verify(banner.visible)
        TestContext.runPanic()
        tryCompare(TestContext.viewModel, "isPanicActive", false)
        verify(!banner.visible)
        compare(TestContext.workspaceJournal(), ["hide Editor", "unhide Editor", "activate Editor"])
    }

    // Tabs by the keyboard, and the keys that close the window.
    function test_keyboardSwitchesTabsAndCloses() {
        const window = openWindow()
        window.requestActivate()
        tryVerify(() => window.active)
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        compare(window.selectedTab, 1)
        keyClick(Qt.Key_PageDown, Qt.ControlModifier)
        compare(window.selectedTab, 2)
        keyClick(Qt.Key_Backtab, Qt.ControlModifier | Qt.ShiftModifier)
        compare(window.selectedTab, 1)
        keyClick(Qt.Key_PageUp, Qt.ControlModifier)
        compare(window.selectedTab, 0)
        keyClick(Qt.Key_PageUp, Qt.ControlModifier)
        compare(window.selectedTab, 3)
        keyClick(Qt.Key_2, Qt.ControlModifier)
        compare(window.selectedTab, 1)
        keyClick(Qt.Key_Escape)
        tryCompare(window, "visible", false)
        window.show()
        window.requestActivate()
        tryVerify(() => window.active)
        keyClick(Qt.Key_W, Qt.ControlModifier)
        tryCompare(window, "visible", false)
    }

    // Tab walks the sidebar's tabs, each with a focus ring; Space selects.
    function test_tabKeyReachesTheSidebar() {
        const window = openWindow()
        window.requestActivate()
        tryVerify(() => window.active)
        const first = findChild(window.contentItem, "tabButton0")
        const second = findChild(window.contentItem, "tabButton1")
        keyClick(Qt.Key_Tab)
        tryVerify(() => first.activeFocus)
        keyClick(Qt.Key_Tab)
        verify(second.activeFocus)
        const ring = findChild(second, "focusRing")
        verify(ring && ring.visible)
        compare(ring.border.color, JoltPalette.accent)
        verify(!findChild(first, "focusRing").visible)
        keyClick(Qt.Key_Space)
        compare(window.selectedTab, 1)
        compare(second.Accessible.name, "Triggers")
    }

    // The Add Device sheet takes the keyboard: the page under it is out of reach, Esc closes
    // the sheet and leaves the window open; a device rule's serial toggle is a button that
    // Tab reaches and Space presses.
    function test_addDeviceSheetAndRulesByKeyboard() {
        const window = openWindow()
        window.requestActivate()
        tryVerify(() => window.active)
        window.selectedTab = 1
        const page = findChild(window.contentItem, "page").item
        const card = findChild(page, "deviceRulesCard")
        const sheet = findChild(page, "addDeviceSheet")
        card.openAddDevice()
        tryCompare(sheet, "opened", true)
        verify(sheet.activeFocus)
        verify(!findChild(card, "addDeviceButton").enabled)
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "opened", false)
        verify(window.visible)
        verify(findChild(card, "addDeviceButton").enabled)

        TestContext.viewModel.deviceRules.add(sheet.devices.length > 0 ? sheet.devices[0]
                                                                       : TestContext.viewModel.deviceRules.connectedDevices()[0], 0, 1)
        const toggle = () => findChild(findChild(card, "ruleRow0"), "serialToggle")
        tryVerify(() => toggle() && toggle().visible)
        compare(toggle().Accessible.role, Accessible.Button)
        verify(toggle().activeFocusOnTab)
        toggle().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryVerify(() => !TestContext.viewModel.deviceRules.rules[0].matchesSerial)
    }

    function test_headerTitleSaysWhenDetectionIsOff() {
        const window = openWindow()
        const title = findChild(window.contentItem, "heroTitle")
        compare(title.text, "Slap and USB automations are ready.")
        TestContext.viewModel.config.detectionEnabled = false
        compare(title.text, "Slap and USB automations are paused.")
    }
}
