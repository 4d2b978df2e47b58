import QtQuick
import Joltmate.Views

// Locking the screen needs no settings: what it does.
ActionInfoCard {
    required property AppViewModel viewModel
    title: qsTr("Lock Screen")
    symbol: "lock.fill"
    description: ViewText.lockScreenDescription
    status: qsTr("No setup required")
}
