import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// What every trigger's card shares: its kind's configuration, read from and written back
// to the coordinator's mapping as a changed copy, and the action picker's lists.
SettingsCard {
    id: card

    required property QtObject viewModel
    // The trigger kind of the card ("slap", "usb").
    required property string kind
    readonly property var trigger: viewModel.triggerSettings.config(kind)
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
    function pick(action) {
        write(current().withActionType(action))
        actionPicked(action)
    }
}
