pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Joltmate.Views

// One card per action, each its own component (Actions/), in the catalog's card order.
// Every change goes through the coordinator's setters, except the built-in sound menu,
// which loads its pick straight into the sound action and plays it once.
Item {
    id: page

    required property AppViewModel viewModel
    readonly property int actionCardHeight: Theme.actionCardHeight
    // It scrolls its own cards: one row of them is the least it shows.
    implicitHeight: actionCardHeight

    // The card of the given objectName ("soundCard"), or null.
    function card(name) {
        for (let i = 0; i < cards.count; ++i) {
            const item = cards.itemAt(i).item
            if (item && item.objectName === name)
                return item
        }
        return null
    }

    // Shows the last row of cards (the screenshots look at both ends).
    function scrollToEnd() {
        const bar = scroll.ScrollBar.vertical
        bar.position = Math.max(0, 1 - bar.size)
    }

    ScrollView {
        id: scroll
        objectName: "actionsScroll"
        // Reaching up through the gap to the header's lower edge: cards scrolled up go
        // under the header there, fading over the gap, instead of leaving a cut-off strip
        // of themselves below it. At rest the first row sits the gap below the header.
        anchors.fill: parent
        anchors.topMargin: -Theme.headerSpacing
        contentWidth: availableWidth
        // Some margin below the last row.
        contentHeight: grid.implicitHeight + Theme.headerSpacing + 6
        clip: true
        Accessible.name: qsTr("Actions")
        // Named for screen readers; placed as the style places its own, beside the cards.
        ScrollBar.vertical: ScrollBar {
            parent: scroll
            x: scroll.mirrored ? 0 : scroll.width - width
            y: scroll.topPadding + Theme.headerSpacing
            height: scroll.availableHeight - Theme.headerSpacing
            policy: ScrollBar.AlwaysOn
            Accessible.name: qsTr("Actions")
        }
        // The cards take the page's width: nothing to scroll sideways.
        ScrollBar.horizontal: ScrollBar {
            policy: ScrollBar.AlwaysOff
            Accessible.name: qsTr("Actions")
        }

        GridLayout {
            id: grid
            y: Theme.headerSpacing
            // Clear of the scroll bar, which is always shown.
            width: scroll.availableWidth - scroll.ScrollBar.vertical.width - 4
            columns: 2
            columnSpacing: 16
            rowSpacing: 16

            Repeater {
                id: cards
                model: ViewText.actionCards()

                Loader {
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: page.actionCardHeight
                    Layout.minimumHeight: page.actionCardHeight
                    Layout.maximumHeight: page.actionCardHeight
                    Component.onCompleted: setSource(Qt.resolvedUrl("Actions/" + modelData + ".qml"), {
                        viewModel: page.viewModel,
                        fixedHeight: page.actionCardHeight
                    })
                }
            }
        }
    }

    // The gap under the header, from the page's background to clear.
    Rectangle {
        objectName: "headerFade"
        x: scroll.x
        y: scroll.y
        width: grid.width
        height: Theme.headerSpacing
        gradient: Gradient {
            GradientStop { position: 0; color: JoltPalette.panelBackground }
            GradientStop {
                position: 1
                color: Qt.rgba(JoltPalette.panelBackground.r, JoltPalette.panelBackground.g,
                               JoltPalette.panelBackground.b, 0)
            }
        }
    }
}
