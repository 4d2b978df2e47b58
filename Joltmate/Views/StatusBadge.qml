import QtQuick
import Joltmate.Views

// "Ready" when the action has its input, "Needs setup" otherwise.
BrandBadge {
    property bool configured

    objectName: "statusBadge"
    text: configured ? qsTr("Ready") : qsTr("Needs setup")
    tone: configured ? BrandBadge.Tone.Success : BrandBadge.Tone.Warning
}
