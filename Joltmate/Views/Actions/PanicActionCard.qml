import QtQuick
import Joltmate.Views

// Panic mode needs no settings: what it does.
ActionInfoCard {
    required property QtObject viewModel
    title: "Panic Mode"
    symbol: "eye.slash.fill"
    description: "Hides all windows and mutes audio."
    status: "Ready"
}
