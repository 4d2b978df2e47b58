import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// One device rule: the device with its ids, when, the action, "Try" and "Remove".
Rectangle {
    id: row

    required property int index
    required property var modelData
    property DeviceRuleBook book
    property var pickerValues: []
    property var filterValues: []
    signal actionPicked(int action)

    readonly property bool usable: modelData.isUsable
    readonly property bool hasSerial: modelData.serial.length > 0
    readonly property string detail: usable
        ? modelData.ids + " \u00b7 " + (modelData.matchesSerial ? qsTr("only serial %1").arg(modelData.serial)
                                                                : qsTr("any serial"))
        : qsTr("%1 \u00b7 skipped: %2").arg(modelData.ids).arg(modelData.problem)

    objectName: "ruleRow" + index
    // Each rule's "Try" and "Remove" read with the device they belong to.
    Accessible.role: Accessible.Grouping
    Accessible.name: modelData.name
    Layout.fillWidth: true
    implicitHeight: 42
    radius: 8
    color: JoltPalette.rowFill

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 8
        spacing: 8

        SymbolIcon {
            symbol: "cable.connector"
            size: 12
            color: JoltPalette.textMuted
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                objectName: "ruleName"
                Layout.fillWidth: true
                text: row.modelData.name
                font: Theme.styled(Theme.callout, Font.DemiBold)
                color: row.usable ? JoltPalette.textPrimary : JoltPalette.textMuted
                elide: Text.ElideRight
                // Names and serials come from the device: never read as markup.
                textFormat: Text.PlainText
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Text {
                    objectName: "ruleDetail"
                    Layout.fillWidth: true
                    text: row.detail
                    font: Theme.caption
                    color: row.usable ? JoltPalette.textMuted : JoltPalette.warningText
                    elide: Text.ElideRight
                    // Names and serials come from the device: never read as markup.
                    textFormat: Text.PlainText
                }
                // Two identical devices stay apart by serial; a click lets any of them match,
                // and back (the serial stays remembered).
                // A link-styled button: in the Tab order and named like any other.
                Text {
                    id: serialToggle
                    objectName: "serialToggle"
                    signal clicked()
                    visible: row.usable && row.hasSerial
                    text: row.modelData.matchesSerial ? qsTr("Match any") : qsTr("Match serial")
                    font: Theme.caption
                    color: JoltPalette.accentText
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: serialToggle.clicked()
                    Keys.onSpacePressed: serialToggle.clicked()
                    Keys.onReturnPressed: serialToggle.clicked()
                    Keys.onEnterPressed: serialToggle.clicked()
                    onClicked: row.book.setMatchesSerial(row.index, !row.modelData.matchesSerial)
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: serialToggle.clicked()
                    }
                    FocusRing { targetRadius: 3 }
                }
            }
        }
        PopupPicker {
            objectName: "whenPicker"
            Layout.preferredWidth: 150
            Accessible.name: qsTr("When")
            enabled: row.usable
            values: row.filterValues
            titles: row.filterValues.map(v => ViewText.filterTitle(v))
            value: row.modelData.usbEventFilter
            onPicked: filter => row.book.setFilter(row.index, filter)
        }
        PopupPicker {
            objectName: "actionPicker"
            Layout.preferredWidth: 160
            Accessible.name: qsTr("Action")
            enabled: row.usable
            values: row.pickerValues
            titles: row.pickerValues.map(v => ViewText.actionTitle(v))
            value: row.modelData.actionType
            onPicked: action => {
                row.book.setAction(row.index, action)
                row.actionPicked(action)
            }
        }
        ProminentButton {
            objectName: "tryRuleButton"
            text: qsTr("Try")
            symbol: "play.fill"
            enabled: row.usable
            onClicked: row.book.tryRule(row.index)
        }
        BorderedButton {
            objectName: "removeRuleButton"
            text: qsTr("Remove")
            font: Theme.callout
            onClicked: row.book.remove(row.index)
        }
    }
}
