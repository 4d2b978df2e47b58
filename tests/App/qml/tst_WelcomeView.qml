import QtQuick
import QtTest
import Joltmate.Views
import Joltmate.Tests

TestCase {
    id: testCase
    name: "WelcomeView"
    when: windowShown
    visible: true
    width: 500
    height: 500

    Component {
        id: windowComponent
        Window {
            property alias view: content
            width: 500
            height: 500
            WelcomeView {
                id: content
                anchors.fill: parent
                host: TestContext.welcome
                hasAccessibility: TestContext.welcome.canControlOtherWindows()
            }
        }
    }

    function init() {
        TestContext.reset()
    }

    function openWindow() {
        const window = createTemporaryObject(windowComponent, testCase)
        window.show()
        waitForRendering(window.contentItem)
        return window
    }

    function checkState(view, granted) {
        compare(findChild(view, "accessibilityIcon").good, granted)
        compare(findChild(view, "accessibilityStatus").text,
                granted ? "Permission granted" : TestContext.welcome.missingText)
        compare(findChild(view, "openSettingsButton").visible, !granted)
        compare(findChild(view, "getStartedButton").enabled, granted)
        compare(findChild(view, "footnote").visible, !granted)
    }

    function test_statesFollowThePollEvery2s() {
        const window = openWindow()
        const view = window.view
        compare(findChild(view, "title").text, "Welcome to " + TestContext.welcome.applicationName)
        verify(findChild(view, "version").text.startsWith("Version "))
        checkState(view, false)
        TestContext.setTrusted(true)
        // Nothing is asked before the next tick.
        checkState(view, false)
        tryCompare(view, "hasAccessibility", true, 2600)
        checkState(view, true)
        // A later revocation shows the missing state again.
        TestContext.setTrusted(false)
        tryCompare(view, "hasAccessibility", false, 2600)
        checkState(view, false)
    }

    function test_accelerometerRowDoesNotGate() {
        TestContext.setTrusted(true)
        TestContext.setAccelerometerReadable(false)
        const window = openWindow()
        const view = window.view
        compare(findChild(view, "accelerometerIcon").good, false)
        verify(findChild(view, "accelerometerStatus").text.startsWith("Not readable"))
        compare(findChild(view, "getStartedButton").enabled, true)
        TestContext.setAccelerometerReadable(true)
        tryCompare(findChild(view, "accelerometerIcon"), "good", true, 2600)
    }

    function test_timerRunsOnlyWhileShown() {
        const window = openWindow()
        const timer = findChild(window.view, "checkTimer")
        verify(timer.running)
        window.close()
        tryCompare(timer, "running", false)
    }
}
