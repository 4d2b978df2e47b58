import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// One labelled slider that writes its setting on every movement.
ColumnLayout {
    id: row

    property string title
    property string valueText
    property string detail
    property real value
    property real from
    property real to
    // What one arrow key press changes: the precision the value text shows.
    property real keyStep: 0.01
    signal moved(real value)

    spacing: 10
    Layout.fillWidth: true
    Layout.topMargin: 16
    Layout.bottomMargin: 16

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 4
            Text {
                text: row.title
                font: Theme.styled(Theme.body, Font.DemiBold)
                color: JoltPalette.textPrimary
            }
            Text {
                text: row.detail
                font: Theme.callout
                color: JoltPalette.textMuted
            }
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "valueText"
            Layout.alignment: Qt.AlignTop
            text: row.valueText
            font: Theme.styled(Theme.callout, Font.DemiBold)
            color: JoltPalette.textMuted
        }
    }

    AccentSlider {
        objectName: "slider"
        Layout.fillWidth: true
        from: row.from
        to: row.to
        keyStep: row.keyStep
        Accessible.name: row.title
        value: row.value
        onMoved: row.moved(value)
    }
}
