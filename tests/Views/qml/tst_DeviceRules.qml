import QtQuick
import QtTest
import Joltmate.Views
import Joltmate.Tests

// The Triggers tab's device rules: add from the devices connected now, capture the next
// plug, the lock preset, change and remove; the panel's count follows.
TestCase {
    id: testCase
    name: "DeviceRules"
    when: windowShown
    visible: true
    width: 1000
    height: 760

    Component {
        id: pageComponent
        TriggersTabView { width: 1000; height: 760 }
    }

    function init() {
        TestContext.reset()
    }

    function openSheet() {
        const page = createTemporaryObject(pageComponent, testCase, { viewModel: TestContext.viewModel })
        waitForRendering(page)
        const card = findChild(page, "deviceRulesCard")
        verify(card)
        verify(findChild(card, "noRules").visible)
        findChild(card, "addDeviceButton").clicked()
        const sheet = findChild(page, "addDeviceSheet")
        tryCompare(sheet, "opened", true)
        return { page: page, card: card, sheet: sheet }
    }

    function rules() {
        return TestContext.viewModel.deviceRules.rules
    }

    function test_addFromTheConnectedDevices() {
        const ui = openSheet()
        // The root hub is left out.
        compare(ui.sheet.devices.length, 1)
        const row = findChild(ui.sheet, "connectedDevice0")
        compare(findChild(row, "deviceName").text, "Yubico.com Yubikey 4/5 OTP+U2F+CCID")
        findChild(row, "addButton").clicked()
        tryCompare(ui.sheet, "opened", false)
        compare(rules().length, 1)
        compare(rules()[0].ids, "1050:0407")
        compare(rules()[0].serial, "9876543")
        compare(rules()[0].usbEventFilter, 0) // plug in
        compare(rules()[0].actionType, 1) // the USB trigger's action: Play Sound
        verify(TestContext.savedTriggers().indexOf('"deviceRules":[{') >= 0)
        const ruleRow = findChild(ui.card, "ruleRow0")
        verify(ruleRow)
        compare(findChild(ruleRow, "ruleDetail").text, "1050:0407 \u00b7 only serial 9876543")

        // Any key with these ids, and back: the serial is remembered.
        findChild(ruleRow, "serialToggle").clicked()
        verify(!rules()[0].matchesSerial)
        compare(rules()[0].serial, "9876543")
        tryCompare(findChild(findChild(ui.card, "ruleRow0"), "ruleDetail"), "text",
                   "1050:0407 \u00b7 any serial")
        findChild(findChild(ui.card, "ruleRow0"), "serialToggle").clicked()
        verify(rules()[0].matchesSerial)
        const ruleRowAgain = findChild(ui.card, "ruleRow0")

        // Changed in its row, then removed.
        const actionPicker = findChild(findChild(ui.card, "ruleRow0"), "actionPicker")
        actionPicker.activated(actionPicker.values.indexOf(6))
        compare(rules()[0].actionType, 6)
        // The rows are made anew from the changed rules.
        tryVerify(() => findChild(ui.card, "ruleRow0") !== ruleRowAgain)
        findChild(findChild(ui.card, "ruleRow0"), "removeRuleButton").clicked()
        compare(rules().length, 0)
        tryCompare(findChild(ui.card, "noRules"), "visible", true)
    }

    function test_lockPresetOnTheNextPlug() {
        const ui = openSheet()
        findChild(ui.sheet, "captureButton").clicked()
        verify(TestContext.viewModel.deviceRules.isCapturing)
        compare(findChild(ui.sheet, "captureButton").text, "Cancel")
        TestContext.plugKey("1-3", "1111111")
        tryCompare(TestContext.viewModel.deviceRules, "isCapturing", false)
        const captured = findChild(ui.sheet, "capturedDevice")
        tryCompare(captured, "visible", true)
        compare(captured.device.serial, "1111111")
        // The captured plug ran nothing.
        compare(TestContext.soundPlays(), 0)
        findChild(captured, "lockPresetButton").clicked()
        tryCompare(ui.sheet, "opened", false)
        compare(rules().length, 1)
        compare(rules()[0].usbEventFilter, 1) // removal
        compare(rules()[0].actionType, 6) // lock screen
        compare(rules()[0].serial, "1111111")
    }

    function test_cancelledCaptureSaysNothing() {
        const ui = openSheet()
        findChild(ui.sheet, "captureButton").clicked()
        findChild(ui.sheet, "captureButton").clicked()
        verify(!TestContext.viewModel.deviceRules.isCapturing)
        compare(findChild(ui.sheet, "captureMessage").text, "")
        // Closing the sheet ends a capture too.
        findChild(ui.sheet, "captureButton").clicked()
        findChild(ui.sheet, "doneButton").clicked()
        tryCompare(ui.sheet, "opened", false)
        verify(!TestContext.viewModel.deviceRules.isCapturing)
        compare(rules().length, 0)
    }
}
