import QtQuick
import QtTest
import Joltmate.Views
import Joltmate.Tests

TestCase {
    id: testCase
    name: "GeneralTab"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: pageComponent
        GeneralTabView { width: 800; height: 600 }
    }

    function init() {
        TestContext.reset()
    }

    function openPage() {
        const page = createTemporaryObject(pageComponent, testCase, { viewModel: TestContext.viewModel })
        waitForRendering(page)
        return page
    }

    function row(page, name) {
        return findChild(page, name)
    }

    function test_defaultsReadAsFormatted() {
        const page = openPage()
        compare(findChild(row(page, "sensitivityRow"), "valueText").text, "0.20g")
        compare(findChild(row(page, "cooldownRow"), "valueText").text, "0.5s")
    }

    function test_sliderWritesWhileItMovesAndStopsAtItsEnds_data() {
        return [
            { tag: "sensitivity left", row: "sensitivityRow", property: "sensitivity", end: 0, value: 0.1, text: "0.10g" },
            { tag: "sensitivity right", row: "sensitivityRow", property: "sensitivity", end: 1, value: 0.5, text: "0.50g" },
            { tag: "cooldown left", row: "cooldownRow", property: "slapCooldown", end: 0, value: 0.1, text: "0.1s" },
            { tag: "cooldown right", row: "cooldownRow", property: "slapCooldown", end: 1, value: 2.0, text: "2.0s" },
        ]
    }
    function test_sliderWritesWhileItMovesAndStopsAtItsEnds(data) {
        const page = openPage()
        const config = TestContext.viewModel.config
        const slider = findChild(row(page, data.row), "slider")
        const handleX = slider.leftPadding + slider.visualPosition * slider.availableWidth
        const y = slider.height / 2
        mousePress(slider, handleX, y)
        const before = config[data.property]
        mouseMove(slider, slider.width / 2, y)
        // Written during the drag, not only at its end.
        verify(config[data.property] !== before)
        mouseMove(slider, data.end === 0 ? -200 : slider.width + 200, y)
        fuzzyCompare(config[data.property], data.value, 1e-9)
        mouseRelease(slider, data.end === 0 ? -200 : slider.width + 200, y)
        compare(findChild(row(page, data.row), "valueText").text, data.text)
    }

    function test_storedValueOutsideTheRangeIsShownUnchanged() {
        const config = TestContext.viewModel.config
        config.sensitivity = 0.7
        const page = openPage()
        compare(findChild(row(page, "sensitivityRow"), "valueText").text, "0.70g")
        compare(config.sensitivity, 0.7)
    }

    function test_switchTurnsDetectionOffAndOn() {
        const page = openPage()
        const toggle = findChild(page, "detectionSwitch")
        const config = TestContext.viewModel.config
        mouseClick(toggle)
        compare(config.detectionEnabled, false)
        config.detectionEnabled = true
        compare(toggle.checked, true)
    }

    function test_startAtLoginSwitchFollowsTheSetting() {
        const page = openPage()
        const toggle = findChild(page, "startAtLoginSwitch")
        const config = TestContext.viewModel.config
        compare(toggle.checked, false)
        mouseClick(toggle)
        compare(config.startAtLogin, true)
        config.startAtLogin = false
        compare(toggle.checked, false)
    }

    // On by default; the switch writes the setting the coordinator reads at each failure.
    function test_notifyOnFailureSwitch() {
        const page = openPage()
        const toggle = findChild(page, "notifyOnFailureSwitch")
        const config = TestContext.viewModel.config
        compare(toggle.checked, true)
        mouseClick(toggle)
        compare(config.notifyOnFailure, false)
        config.notifyOnFailure = true
        compare(toggle.checked, true)
    }

    // The keyboard steps by the precision the value shows, ten steps with Page Up/Down,
    // and stops at the ends.
    function test_sliderKeysStepByTheShownPrecision_data() {
        return [
            { tag: "sensitivity", row: "sensitivityRow", property: "sensitivity", start: 0.2,
              right: 0.21, pageUp: 0.31, end: 0.5, text: "0.31g" },
            { tag: "cooldown", row: "cooldownRow", property: "slapCooldown", start: 0.5,
              right: 0.6, pageUp: 1.6, end: 2.0, text: "1.6s" },
        ]
    }
    function test_sliderKeysStepByTheShownPrecision(data) {
        const page = openPage()
        const config = TestContext.viewModel.config
        const slider = findChild(row(page, data.row), "slider")
        slider.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        fuzzyCompare(config[data.property], data.right, 1e-9)
        keyClick(Qt.Key_PageUp)
        fuzzyCompare(config[data.property], data.pageUp, 1e-9)
        compare(findChild(row(page, data.row), "valueText").text, data.text)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Right)
        fuzzyCompare(config[data.property], data.pageUp, 1e-9)
        for (let i = 0; i < 5; ++i)
            keyClick(Qt.Key_PageUp)
        fuzzyCompare(config[data.property], data.end, 1e-9)
    }
}
