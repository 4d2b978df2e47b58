import QtQuick
import Joltmate.Views

// Panic mode needs no settings: what it does.
ActionInfoCard {
    required property AppViewModel viewModel
    title: qsTr("Panic Mode")
    symbol: "eye.slash.fill"
    description: qsTr("Hides all windows and mutes audio.")
    ready: true
    status: qsTr("Ready")
}
