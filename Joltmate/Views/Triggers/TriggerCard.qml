import QtQuick
import Joltmate.Views

// What every trigger's card shares: its kind's configuration, read from and written back
// to the coordinator's mapping as a changed copy, and the action picker's lists.
SettingsCard {
    id: card

    required property AppViewModel viewModel
    // The trigger kind of the card ("slap", "usb").
    required property string kind
    readonly property triggerConfig trigger: viewModel.triggerSettings.config(kind)
    readonly property var pickerValues: ViewText.actionPickerValues()
    readonly property var pickerTitles: pickerValues.map(v => ViewText.actionTitle(v))
    // A new action was picked: the page warns when it still needs its input.
    signal actionPicked(int action)

    function write(config) {
        viewModel.triggerSettings = viewModel.triggerSettings.with(kind, config)
    }
    function current() {
        return viewModel.triggerSettings.config(kind)
    }
    // "Try trigger": runs the mapped action at once and says beside the button how it
    // went (the coordinator logs it as a try).
    property string tryFeedback: ""
    property bool tryFailed: false
    property int tryPending: -1
    property bool tryUnconfigured: false
    function tryNow() {
        const type = current().actionType
        tryPending = type
        tryUnconfigured = !ViewText.isConfigured(type, viewModel.config)
        if (tryUnconfigured)
            showTry(qsTr("Not configured: set it up in the Actions tab"), true)
        viewModel.tryAction(type)
    }
    function showTry(text, failed) {
        tryFeedback = text
        tryFailed = failed
        tryFeedbackTimer.restart()
    }
    Connections {
        target: card.viewModel
        function onTryActionOutcome(type, succeeded, failure) {
            if (Number(type) !== card.tryPending)
                return
            card.tryPending = -1
            // An unconfigured action "runs" without doing anything: keep saying why.
            if (card.tryUnconfigured && succeeded)
                return
            card.showTry(succeeded ? qsTr("Ran") : qsTr("Failed: %1").arg(failure), !succeeded)
        }
    }
    Timer {
        id: tryFeedbackTimer
        interval: 6000
        onTriggered: card.tryFeedback = ""
    }

    function pick(action) {
        write(current().withActionType(action))
        actionPicked(action)
    }
}
