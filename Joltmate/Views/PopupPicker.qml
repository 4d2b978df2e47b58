pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Joltmate.Views

// A pop-up menu picker over a list of values shown by their titles. `value` is the
// current value; picking one emits `picked` (the page writes it through).
ComboBox {
    id: control

    property var values: []
    property var titles: []
    property var value
    signal picked(var value)

    model: titles
    currentIndex: values.indexOf(value)
    font: Theme.body
    implicitHeight: 26
    onActivated: index => control.picked(control.values[index])
    // A window that closes takes its open list down first: with a screen reader's bridge on,
    // Qt 6.4 crashes deleting the window around the list's entries.
    Connections {
        target: control.Window.window
        function onClosing() {
            control.popup.close()
        }
    }

    contentItem: Text {
        leftPadding: 10
        rightPadding: control.indicator.width + 6
        text: control.displayText
        font: control.font
        color: JoltPalette.textPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Text {
        x: control.width - width - 8
        y: (control.height - height) / 2
        text: "\u25BE"
        color: JoltPalette.textMuted
        font.pixelSize: 12
    }
    background: Rectangle {
        implicitWidth: 180
        radius: 6
        color: control.down ? JoltPalette.controlFillPressed : JoltPalette.controlFill
        border.width: 1
        border.color: JoltPalette.hairline
    }
    delegate: ItemDelegate {
        id: entry
        required property int index
        required property var modelData
        // The entry's accessible name.
        text: modelData
        width: control.width
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: entry.modelData
            font: control.font
            color: JoltPalette.textPrimary
        }
        background: Rectangle {
            color: entry.highlighted ? JoltPalette.accent : "transparent"
            radius: 4
        }
    }
    popup: Popup {
        // The open list, read by the picker's name: the item that holds the popup takes no
        // Accessible of its own (Qt 6.4), so its attached one is set here.
        onAboutToShow: control.popup.contentItem.parent.Accessible.name = control.Accessible.name
        y: control.height + 2
        width: control.width
        padding: 4
        implicitHeight: contentItem.implicitHeight + 8
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
        }
        background: Rectangle {
            color: JoltPalette.popupFill
            radius: 6
            border.color: JoltPalette.hairline
        }
    }
    // Users name it after its label ("Action"); the choice shown is read with it.
    Accessible.role: Accessible.ComboBox
    Accessible.description: displayText

    FocusRing {}
}
