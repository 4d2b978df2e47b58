import QtQuick
import QtQuick.Layouts
import Joltmate.Views

// One log entry: source, status and time; the file path when there is one; the first
// three lines of the output. Path and output can be selected and copied: the whole output
// once the user clicks into it, only what shows before, so a long output costs no layout.
Rectangle {
    id: row

    required property string source
    required property string filePath
    required property string output
    required property string outputPreview
    required property bool isError
    required property var timestamp
    // The whole output instead of its first three lines.
    property bool expanded: false

    implicitHeight: column.implicitHeight + 14
    // Read as one entry of the list, its "Show all" with it.
    Accessible.role: Accessible.ListItem
    Accessible.name: row.source + ", " + (row.isError ? qsTr("Error") : qsTr("OK")) + ", "
                     + ViewText.logTime(row.timestamp)
    Accessible.description: row.outputPreview
    radius: 8
    color: JoltPalette.rowFill
    border.width: 1
    border.color: JoltPalette.hairline

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        anchors.topMargin: 7
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 7

            SymbolIcon {
                symbol: row.isError ? "exclamationmark.circle.fill" : "terminal.fill"
                size: 10
                bold: false
                color: row.isError ? JoltPalette.dangerText : JoltPalette.textMuted
            }
            Text {
                objectName: "sourceText"
                text: row.source
                font: Theme.styled(Theme.caption, Font.DemiBold)
                color: JoltPalette.textPrimary
            }
            Rectangle {
                implicitWidth: status.implicitWidth + 12
                implicitHeight: status.implicitHeight + 4
                radius: height / 2
                color: row.isError ? JoltPalette.dangerFill : JoltPalette.successFill
                Text {
                    id: status
                    objectName: "statusText"
                    anchors.centerIn: parent
                    text: row.isError ? qsTr("Error") : qsTr("OK")
                    font: Theme.caption2
                    color: row.isError ? JoltPalette.dangerText : JoltPalette.successText
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "timeText"
                text: ViewText.logTime(row.timestamp)
                font: Theme.caption2
                color: JoltPalette.textDim
            }
        }

        // Shortened in the middle while not focused; the whole path once the user clicks
        // into it to select.
        TextInput {
            id: path
            objectName: "pathText"
            visible: row.filePath.length > 0
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            clip: true
            text: activeFocus ? row.filePath : elided.elidedText
            font: Theme.styled(Theme.caption2, undefined, true)
            color: JoltPalette.textDim
            selectionColor: JoltPalette.accent

            TextMetrics {
                id: elided
                font: path.font
                text: row.filePath
                elide: Text.ElideMiddle
                elideWidth: path.width
            }
        }

        TextEdit {
            id: output
            objectName: "outputText"
            Layout.fillWidth: true
            // At most three lines show; the whole output stays selectable.
            Layout.preferredHeight: row.expanded ? contentHeight
                                                 : Math.min(contentHeight, lineMetrics.height * 3)
            clip: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: activeFocus || row.expanded ? row.output : row.outputPreview
            font: Theme.styled(Theme.caption, undefined, true)
            color: row.isError ? JoltPalette.dangerText : JoltPalette.textPrimary
            selectionColor: JoltPalette.accent

            FontMetrics {
                id: lineMetrics
                font: output.font
            }
        }

        Text {
            objectName: "expandButton"
            // The preview holds the first lines only: more is there when the whole text is
            // longer, or when the preview itself runs past three lines.
            visible: row.output.length > row.outputPreview.length
                     || output.contentHeight > lineMetrics.height * 3 + 1
            text: row.expanded ? qsTr("Show less") : qsTr("Show all")
            font: Theme.caption
            color: JoltPalette.accentText
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: row.expanded = !row.expanded
            activeFocusOnTab: true
            Keys.onSpacePressed: row.expanded = !row.expanded
            Keys.onReturnPressed: row.expanded = !row.expanded
            TapHandler { onTapped: row.expanded = !row.expanded }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            FocusRing { targetRadius: 3 }
        }
    }
}
