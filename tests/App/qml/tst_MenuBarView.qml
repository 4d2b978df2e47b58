import QtQuick
import QtTest
import Joltmate.Views
import Joltmate.Tests

TestCase {
    id: testCase
    name: "MenuBarView"
    when: windowShown
    visible: true
    width: 340
    height: 600

    Component {
        id: panelComponent
        MenuBarView {}
    }

    function init() {
        TestContext.reset()
    }

    function openPanel() {
        const panel = createTemporaryObject(panelComponent, testCase, {
            viewModel: TestContext.viewModel, updaterController: TestContext.updater,
            host: TestContext.host })
        waitForRendering(panel)
        return panel
    }

    function text(panel, name) {
        return findChild(panel, name).text
    }

    function test_statusLineMinutes_data() {
        return [
            { tag: "59 s", ago: 59, text: "Active — last trigger: just now" },
            { tag: "60 s", ago: 60, text: "Active — last trigger: 1 min ago" },
            { tag: "3 h", ago: 3 * 3600, text: "Active — last trigger: 180 min ago" },
        ]
    }
    function test_statusLineMinutes(data) {
        TestContext.triggered(data.ago)
        const panel = openPanel()
        compare(text(panel, "statusLine"), data.text)
    }

    function test_detectionOff() {
        TestContext.triggered(30)
        const panel = openPanel()
        const toggle = findChild(panel, "detectionSwitch")
        compare(toggle.Accessible.name, "Enable Detection")
        mouseClick(toggle)
        compare(TestContext.viewModel.config.detectionEnabled, false)
        verify(!TestContext.isDetectionRunning())
        compare(text(panel, "statusLine"), "Detection disabled")
        compare(text(panel, "detectionDetail"), "Triggers are paused")
        compare(findChild(panel, "detectionIcon").symbol, "pause.fill")
        compare(findChild(panel, "detectionIcon").tone, StatusIcon.Tone.Neutral)
        mouseClick(toggle)
        verify(TestContext.isDetectionRunning())
        compare(text(panel, "detectionDetail"), "Watching enabled triggers")
        compare(findChild(panel, "detectionIcon").symbol, "waveform.path.ecg")
    }

    function test_triggerCounts_data() {
        return [
            { tag: "none", slap: false, usb: false, count: "0/2 enabled" },
            { tag: "slap", slap: true, usb: false, count: "1/2 enabled" },
            { tag: "both", slap: true, usb: true, count: "2/2 enabled" },
        ]
    }
    function test_triggerCounts(data) {
        TestContext.setTriggersEnabled(data.slap, data.usb)
        const panel = openPanel()
        compare(text(panel, "triggerCount"), data.count)
        const slap = findChild(panel, "slapRow")
        const usb = findChild(panel, "usbRow")
        compare(findChild(slap, "detail").text, data.slap ? "Panic Mode" : "Disabled")
        compare(findChild(slap, "badge").text, data.slap ? "On" : "Off")
        compare(findChild(usb, "detail").text, data.usb ? "Play Sound" : "Disabled")
        compare(findChild(usb, "badge").text, data.usb ? "On" : "Off")
    }

    // The badges say what the triggers really do: paused with detection off, no sensor
    // when the accelerometer cannot be read.
    function test_badgesShowTheRealState() {
        let panel = openPanel()
        compare(findChild(findChild(panel, "slapRow"), "badge").text, "On")
        TestContext.viewModel.config.detectionEnabled = false
        compare(findChild(findChild(panel, "slapRow"), "badge").text, "Paused")
        compare(findChild(findChild(panel, "usbRow"), "badge").text, "Paused")
        TestContext.viewModel.config.detectionEnabled = true
        TestContext.denyAccelerometer()
        panel = openPanel()
        compare(findChild(findChild(panel, "slapRow"), "badge").text, "No sensor")
        compare(findChild(findChild(panel, "usbRow"), "badge").text, "On")
    }

    function test_slapRowSaysWhyTheSourceIsNotRunning() {
        compare(findChild(findChild(openPanel(), "slapRow"), "detail").text, "Panic Mode")
        TestContext.denyAccelerometer()
        const panel = openPanel()
        compare(findChild(findChild(panel, "slapRow"), "detail").text,
                "Panic Mode · accelerometer not readable")
    }

    function test_panicBannerUntilRestore() {
        const panel = openPanel()
        verify(!findChild(panel, "panicBanner").visible)
        TestContext.engagePanic()
        tryCompare(TestContext.viewModel, "isPanicActive", true)
        verify(findChild(panel, "panicBanner").visible)
        mouseClick(findChild(panel, "restoreButton"))
        compare(TestContext.viewModel.isPanicActive, false)
        verify(!TestContext.isPanicEngaged())
        verify(!findChild(panel, "panicBanner").visible)
    }

    // The newest failed run, cut to three lines with the whole text on hover; gone with the
    // log.
    function test_lastFailure() {
        const panel = openPanel()
        const card = findChild(panel, "lastFailureCard")
        verify(!card.visible)
        const before = panel.height
        TestContext.lockFailed("no screen locker answered")
        verify(card.visible)
        compare(findChild(panel, "lastFailureLine").text,
                "Lock Screen failed just now: no screen locker answered")
        tryVerify(() => panel.height > before)
        TestContext.lockFailed("xdg-screensaver lock: exited with code 4. ".repeat(12))
        waitForRendering(panel)
        tryVerify(() => card.height < 120, 5000, "cut to three lines: " + card.height)
        TestContext.reset()
        verify(!card.visible)
    }

    function test_updatesAsksTheUpdater() {
        const panel = openPanel()
        mouseClick(findChild(panel, "updatesButton"))
        compare(TestContext.updateChecks(), 1)
    }
}
