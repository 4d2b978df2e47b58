import QtQuick
import QtQuick.Dialogs
import Joltmate.Views

// A file chooser that is the desktop's own: the XDG desktop portal's, through the
// coordinator, and where there is no portal Qt's dialog, which is the platform theme's
// native one when the theme has one. It always starts in a folder that exists.
Item {
    id: chooser
    // Only an anchor for its window: layouts pass over it.
    visible: false

    // Null: straight to Qt's dialog.
    property AppViewModel viewModel: null
    property string title
    property bool saving: false
    property var nameFilters: []
    // A folder or a file whose folder to start in; a missing one gives the home folder.
    property string folder: ""
    // Save only: the file name offered.
    property string suggestedName: ""
    readonly property string acceptLabel: saving ? qsTr("Save") : qsTr("Open")
    // Why the desktop's chooser was not used, after it fell back ("" while it was).
    property string fallbackReason: ""
    readonly property alias fallbackDialog: fallback
    property int pendingRequest: -1

    signal chosen(string path)
    signal cancelled()

    function open() {
        const start = ViewText.startFolder(folder)
        if (!viewModel) {
            openFallback(start)
            return
        }
        pendingRequest = viewModel.chooseFile({
            save: saving,
            title: title,
            acceptLabel: acceptLabel,
            suggestedName: suggestedName,
            folder: start,
            nameFilters: nameFilters
        }, chooser.Window.window)
    }

    function openFallback(start) {
        fallback.currentFolder = ViewText.fileUrl(start)
        if (saving)
            fallback.selectedFile = ViewText.fileUrl(start + "/" + suggestedName)
        fallback.open()
    }

    Connections {
        target: chooser.viewModel
        function onFileChoiceEnded(requestId, outcome, path, reason) {
            if (requestId !== chooser.pendingRequest)
                return
            chooser.pendingRequest = -1
            if (outcome === 0) {
                chooser.fallbackReason = ""
                chooser.chosen(path)
            } else if (outcome === 1) {
                chooser.cancelled()
            } else {
                chooser.fallbackReason = reason
                chooser.openFallback(ViewText.startFolder(chooser.folder))
            }
        }
    }

    FileDialog {
        id: fallback
        title: chooser.title
        fileMode: chooser.saving ? FileDialog.SaveFile : FileDialog.OpenFile
        nameFilters: chooser.nameFilters
        acceptLabel: chooser.acceptLabel
        onAccepted: chooser.chosen(ViewText.localPath(selectedFile))
        onRejected: chooser.cancelled()
    }
}
