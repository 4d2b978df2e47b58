import QtQuick
import QtTest
import Joltmate.Views
import Joltmate.Tests

TestCase {
    id: testCase
    name: "TriggersTab"
    when: windowShown
    visible: true
    width: 820
    height: 600

    Component {
        id: pageComponent
        TriggersTabView { width: 820; height: 600 }
    }

    function init() {
        TestContext.reset()
    }

    function openPage() {
        const page = createTemporaryObject(pageComponent, testCase, { viewModel: TestContext.viewModel })
        waitForRendering(page)
        return page
    }

    // Picks through the menu as the user does.
    function pick(page, pickerName, value) {
        const picker = findChild(findChild(page, pickerName), "picker") || findChild(page, pickerName)
        picker.activated(picker.values.indexOf(value))
    }

    // ActionType raw values: panic 0, playSound 1, runShellScript 2, runAppleScript 3,
    // captureScreenshot 4, openApp 5, lockScreen 6, showDesktop 7.
    function test_configurationAlert_data() {
        return [
            { tag: "shell script without path", kind: 2, isFile: true, file: "", inline: "",
              message: "No shell script file is configured yet. Set one in the Actions tab." },
            { tag: "inline script with text", kind: 3, isFile: false, file: "", inline: "1 + 1", message: "" },
            { tag: "file script without path, with text", kind: 3, isFile: true, file: "", inline: "1 + 1",
              message: "No script is configured yet. Set one in the Actions tab." },
            { tag: "open app without app", kind: 5, isFile: true, file: "", inline: "",
              message: "No app is selected yet. Choose one in the Actions tab." },
            { tag: "lock screen", kind: 6, isFile: true, file: "", inline: "", message: "" },
            { tag: "sound", kind: 1, isFile: true, file: "", inline: "", message: "" },
        ]
    }
    function test_configurationAlert(data) {
        TestContext.viewModel.setAppleScriptSource(data.isFile, data.file, data.inline)
        const page = openPage()
        verify(!page.showScriptAlert)
        pick(page, "slapPicker", data.kind)
        compare(page.showScriptAlert, data.message.length > 0)
        compare(page.alertMessage, data.message)
        // The pick stands and is stored whatever the check found.
        compare(TestContext.viewModel.triggerSettings.config("slap").actionType, data.kind)
        verify(TestContext.savedTriggers().indexOf('"actionType":"' +
               ["panic", "playSound", "runShellScript", "runAppleScript", "captureScreenshot",
                "openApp", "lockScreen", "showDesktop"][data.kind] + '"') >= 0)
        compare(findChild(findChild(page, "slapMapping"), "actionNode").title,
                ViewText.actionTitle(data.kind))
    }

    function test_pickersListTheKindsInTheirOrder() {
        const page = openPage()
        const picker = findChild(findChild(page, "usbPicker"), "picker")
        compare(picker.titles, ["Panic Mode", "Play Sound", "Show Desktop", "Capture Screenshot",
                                "Lock Screen", "Open App", "Shell Script", "Run Script"])
        compare(findChild(page, "directionPicker").titles,
                ["Plug in only", "Removal only", "Plug in or removal"])
    }

    function test_directionChangesTheDiagramAtOnce() {
        const page = openPage()
        pick(page, "directionPicker", 1)
        compare(TestContext.viewModel.triggerSettings.config("usb").usbEventFilter, 1)
        compare(findChild(findChild(page, "usbMapping"), "eventNode").title, "Removal only")
    }

    function test_switchStoresTheMapping() {
        const page = openPage()
        mouseClick(findChild(findChild(page, "usbHeader"), "enabledSwitch"))
        compare(TestContext.viewModel.triggerSettings.config("usb").isEnabled, false)
        compare(TestContext.viewModel.triggerSettings.config("slap").isEnabled, true)
        verify(TestContext.savedTriggers().indexOf('"isEnabled":false') >= 0)
    }

    function test_tryRunsTheActionOfADisabledTrigger() {
        const page = openPage()
        mouseClick(findChild(findChild(page, "usbHeader"), "enabledSwitch"))
        compare(TestContext.soundPlays(), 0)
        mouseClick(findChild(findChild(page, "usbHeader"), "tryButton"))
        tryVerify(() => TestContext.soundPlays() === 1)
    }

    // Beside the button: ran, failed with the cause, or not configured (the coordinator's
    // test checks the try's log entries).
    function test_tryShowsItsOutcome_data() {
        return [
            { tag: "ran", action: 0, script: "", text: "Ran", failed: false },
            { tag: "not configured", action: 2, script: "",
              text: "Not configured: set it up in the Actions tab", failed: true },
            { tag: "failed", action: 2, script: "#!/bin/sh\nexit 3\n",
              text: "Failed: Script exited with code 3", failed: true },
        ]
    }
    function test_tryShowsItsOutcome(data) {
        if (data.script.length > 0)
            TestContext.viewModel.setShellScriptPath(TestContext.writeFile("try.sh", data.script))
        // Mapped directly: a pick would raise the configuration alert over the card.
        const settings = TestContext.viewModel.triggerSettings
        TestContext.viewModel.triggerSettings =
            settings.with("slap", settings.config("slap").withActionType(data.action))
        const page = openPage()
        const header = findChild(page, "slapHeader")
        const feedback = findChild(header, "tryFeedback")
        verify(!feedback.visible)
        mouseClick(findChild(header, "tryButton"))
        tryCompare(feedback, "text", data.text, 5000)
        verify(feedback.visible)
        compare(header.feedbackFailed, data.failed)
    }

    function test_bothCardsAreExactlyTheirHeight() {
        const page = openPage()
        compare(findChild(page, "slapCard").height, 292)
        compare(findChild(page, "usbCard").height, 292)
    }
}
