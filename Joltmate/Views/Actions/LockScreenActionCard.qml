import QtQuick
import Joltmate.Views

// Locking the screen needs no settings: what it does.
ActionInfoCard {
    required property QtObject viewModel
    title: "Lock Screen"
    symbol: "lock.fill"
    description: ViewText.lockScreenDescription
    status: "No setup required"
}
