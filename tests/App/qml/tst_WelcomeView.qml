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
            id: window
            property alias view: content
            property WelcomeWindow host: TestContext.welcome
            width: 500
            height: 500
            WelcomeView {
                id: content
                anchors.fill: parent
                host: window.host
            }
        }
    }

    function init() {
        TestContext.reset()
    }

    function openWindow(host) {
        const window = createTemporaryObject(windowComponent, testCase,
                                             host ? { host: host } : {})
        window.show()
        waitForRendering(window.contentItem)
        return window
    }

    function checkState(view, granted) {
        compare(findChild(view, "accessibilityIcon").good, granted)
        compare(findChild(view, "accessibilityStatus").text,
                granted ? "Permission granted" : TestContext.welcome.missingText)
        compare(findChild(view, "openSettingsButton").visible, !granted)
        // Never a dead end: without window control the user goes on without it.
        compare(findChild(view, "getStartedButton").enabled, true)
        compare(findChild(view, "getStartedButton").text,
                granted ? "Get Started" : "Continue Without Window Control")
        compare(findChild(view, "footnote").visible, !granted)
        if (!granted)
            verify(findChild(view, "footnote").text.indexOf("panic mode only mutes the sound") >= 0)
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
        compare(findChild(view, "grantAccessButton").visible, true)
        TestContext.setAccelerometerReadable(true)
        tryCompare(findChild(view, "accelerometerIcon"), "good", true, 2600)
        compare(findChild(view, "grantAccessButton").visible, false)
    }

    // Outcomes as AccessGrantResult numbers them: 0 granted, 1 cancelled, 3 pkexec missing.
    function test_grantButton_data() {
        return [
            { tag: "granted", outcome: 0, message: "", readable: true,
              text: "Access granted", button: false },
            { tag: "granted, not before the next login", outcome: 0, message: "",
              readable: false, text: "Rule installed: log out and in again to apply it",
              button: true },
            { tag: "cancelled", outcome: 1, message: "Cancelled: nothing was changed",
              readable: false, text: "Cancelled: nothing was changed", button: true },
            { tag: "pkexec missing", outcome: 3,
              message: "pkexec is missing: install the pkexec package", readable: false,
              text: "pkexec is missing: install the pkexec package", button: true },
        ]
    }

    function test_grantButton(data) {
        TestContext.denyAccelerometer()
        TestContext.setGrantAnswer(data.outcome, data.message, data.readable)
        const window = openWindow()
        const view = window.view
        const button = findChild(view, "grantAccessButton")
        const status = findChild(view, "accelerometerStatus")
        verify(button.visible)
        verify(!TestContext.isSlapSourceRunning())

        mouseClick(button)
        tryCompare(TestContext.welcome, "grantRunning", true)
        compare(button.enabled, false)
        compare(status.text, "Waiting for the administrator's password\u2026")
        // A task of its own, started on a later turn; one grant at a time.
        tryVerify(() => TestContext.grantCalls() === 1)
        mouseClick(button)
        wait(20)
        compare(TestContext.grantCalls(), 1)

        TestContext.releaseGrant()
        tryCompare(TestContext.welcome, "grantRunning", false)
        compare(status.text, data.text)
        compare(findChild(view, "accelerometerIcon").good, data.readable)
        compare(button.visible, data.button)
        compare(button.enabled, true)
        // The slap source starts at once once the accelerometer can be read.
        compare(TestContext.isSlapSourceRunning(), data.readable)
    }

    // GNOME on Wayland: the trust row says the extension is needed and turns it on; trust
    // follows at once when GNOME loads it now, else the row says what is left to do.
    function test_gnomeIntegration_data() {
        return [
            { tag: "loaded at once", atOnce: true, trusted: true,
              text: "Permission granted" },
            { tag: "after the next login", atOnce: false, trusted: false,
              text: "Log out and back in to finish." },
        ]
    }

    function test_gnomeIntegration(data) {
        TestContext.setIntegrationAnswersAtOnce(data.atOnce)
        const window = openWindow(TestContext.gnomeWelcome)
        const view = window.view
        const button = findChild(view, "enableIntegrationButton")
        const status = findChild(view, "accessibilityStatus")
        compare(status.text, "The extension is needed.")
        compare(findChild(view, "openSettingsButton").visible, false)
        verify(button.visible)
        compare(button.text, "Enable GNOME Integration")
        verify(findChild(view, "footnote").text.startsWith(
                   "Click \u201cEnable GNOME Integration\u201d above so that panic mode can hide windows."))
        mouseClick(button)
        compare(TestContext.integrationCalls(), 1)
        compare(view.hasAccessibility, data.trusted)
        compare(status.text, data.text)
        compare(button.visible, !data.trusted)
        compare(findChild(view, "getStartedButton").text,
                data.trusted ? "Get Started" : "Continue Without Window Control")
    }

    function test_timerRunsOnlyWhileShown() {
        const window = openWindow()
        verify(TestContext.welcome.watched)
        window.close()
        tryCompare(TestContext.welcome, "watched", false)
    }
}
