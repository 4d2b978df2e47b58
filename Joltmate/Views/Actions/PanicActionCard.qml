import QtQuick
import Joltmate.Views

// Panic mode needs no settings: what it does.
ActionInfoCard {
    objectName: "panicCard"
    required property AppViewModel viewModel
    unavailable: viewModel.actionUnavailable("panic")
    title: qsTr("Panic Mode")
    symbol: "eye.slash.fill"
    description: qsTr("Hides all windows and mutes audio.")
    ready: true
    status: qsTr("Ready")
}
