import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// The slap trigger: enable, action and "Try trigger".
TriggerCard {
    id: card
    objectName: "slapCard"
    title: qsTr("Slap Trigger")
    subtitle: ViewText.slapTriggerSubtitle

    TriggerHeaderRow {
        objectName: "slapHeader"
        symbol: "hand.raised.fill"
        isEnabled: card.trigger.isEnabled
        onEnabledToggled: enabled => card.write(card.current().withEnabled(enabled))
        onTryTriggered: card.tryNow()
        feedback: card.tryFeedback
        feedbackFailed: card.tryFailed
    }
    TriggerMappingRow {
        objectName: "slapMapping"
        eventTitle: qsTr("Physical slap")
        eventDetail: qsTr("Accelerometer event")
        actionTitle: ViewText.actionTitle(card.trigger.actionType)
    }
    ActionPickerRow {
        objectName: "slapPicker"
        values: card.pickerValues
        titles: card.pickerTitles
        value: card.trigger.actionType
        onPicked: action => card.pick(action)
    }
    Item { Layout.fillHeight: true }
    SourceStatusLine {
        viewModel: card.viewModel
        kind: card.kind
    }
}
