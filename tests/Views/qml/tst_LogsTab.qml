import QtQuick
import QtTest
import Joltmate.Views
import Joltmate.Tests

TestCase {
    id: testCase
    name: "LogsTab"
    when: windowShown
    visible: true
    width: 820
    height: 600

    Component {
        id: pageComponent
        LogsTabView { width: 820; height: 600 }
    }

    function init() {
        TestContext.reset()
    }

    function openPage() {
        const page = createTemporaryObject(pageComponent, testCase,
                                           { logStore: TestContext.logStore, viewModel: TestContext.viewModel })
        waitForRendering(page)
        return page
    }

    function test_emptyLogShowsOnlyTheExplanation() {
        const page = openPage()
        verify(findChild(page, "emptyView").visible)
        verify(!findChild(page, "headerRow").visible)
        verify(!findChild(page, "entryList").visible)
    }

    function test_entriesNewestFirstAndClear() {
        const page = openPage()
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        TestContext.addEntry("Shell Script", "/home/sam/backup.sh", "done", false)
        verify(!findChild(page, "emptyView").visible)
        compare(findChild(page, "countText").text, "2 log entries")
        const list = findChild(page, "entryList")
        tryCompare(list, "count", 2)
        waitForRendering(list)
        compare(findChild(list.itemAtIndex(0), "sourceText").text, "Shell Script")
        mouseClick(findChild(page, "clearButton"))
        const empty = findChild(page, "emptyView")
        verify(empty.visible)
        verify(!findChild(page, "headerRow").visible)
        // The card shrinks back around the explanation instead of keeping the list's height.
        const card = findChild(page, "logsCard")
        waitForRendering(page)
        const bottom = empty.mapToItem(card, 0, empty.height).y
        verify(bottom <= card.height - 16, "empty view ends at " + bottom + " in a card of " + card.height)
        verify(card.height < 400)
    }

    function test_rowLines() {
        const page = openPage()
        const lines = []
        for (let i = 1; i <= 10; ++i)
            lines.push("line " + i)
        TestContext.addEntry("Shell Script", "", lines.join("\n"), true)
        TestContext.addEntry("Run Script", "/home/sam/notify.js", "shown", false)
        const list = findChild(page, "entryList")
        tryCompare(list, "count", 2)
        waitForRendering(list)
        const withPath = list.itemAtIndex(0)
        const withoutPath = list.itemAtIndex(1)
        verify(findChild(withPath, "pathText").visible)
        verify(!findChild(withoutPath, "pathText").visible)
        compare(findChild(withoutPath, "statusText").text, "Error")
        compare(findChild(withPath, "statusText").text, "OK")
        const output = findChild(withoutPath, "outputText")
        // Three lines show and only they are laid out; clicked into, the whole output can be
        // selected and copied.
        compare(output.text, lines.slice(0, 3).join("\n"))
        verify(output.lineCount === 3)
        mouseClick(output)
        verify(output.activeFocus)
        output.selectAll()
        compare(output.selectedText.replace(/\u2029/g, "\n"), lines.join("\n"))
        verify(output.height < output.contentHeight / 2)
        verify(/^\d\d:\d\d:\d\d$/.test(findChild(withPath, "timeText").text))
    }

    function test_exportWritesTheExportText() {
        const page = openPage()
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        TestContext.addEntry("Shell Script", "/home/sam/caf\u00e9.sh", "r\u00e9sum\u00e9 \u2713\nsecond", true)
        const url = TestContext.tempUrl("export.txt")
        page.exportConfirmed(url)
        compare(TestContext.exportMismatch(url), "")
    }

    // Export through the desktop's own dialog (a stand-in FileChooser portal on the bus):
    // what the portal is asked, the file written, and the outcome in the window.
    function test_exportThroughThePortal() {
        const page = openPage()
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        const target = TestContext.tempPath("chosen/Joltmate-Logs.txt")
        verify(TestContext.makeFolder(TestContext.tempPath("chosen")))
        compare(TestContext.startPortal(target), "")
        waitForRendering(page) // the header row appears with the first entry
        mouseClick(findChild(page, "exportButton"))
        tryVerify(() => findChild(page, "exportDone").visible, 5000)
        compare(findChild(page, "exportDone").text, "Exported to " + target)
        compare(TestContext.exportMismatch(ViewText.fileUrl(target)), "")
        const calls = TestContext.portalCalls()
        compare(calls.length, 1)
        compare(calls[0].method, "SaveFile")
        compare(calls[0].title, "Export Logs")
        compare(calls[0].acceptLabel, "Save")
        compare(calls[0].currentName, "Joltmate-Logs.txt")
        // The documents folder does not exist in the rig's fresh home: the home folder.
        compare(calls[0].currentFolder, ViewText.exportFolder)
        verify(TestContext.exists(ViewText.fileUrl(calls[0].currentFolder)))
        compare(JSON.stringify(calls[0].filters), JSON.stringify([["Plain text", [[0, "*.txt"]]]]))
        verify(!page.exportDialog.fallbackDialog.visible)

        // Cancelled in the portal: nothing written, nothing said.
        TestContext.setPortalAnswer("cancel")
        const before = findChild(page, "exportDone").text
        mouseClick(findChild(page, "exportButton"))
        tryCompare(page.exportDialog, "pendingRequest", -1, 5000)
        compare(findChild(page, "exportDone").text, before)

        // A place that cannot be written: the cause is shown in the window.
        TestContext.setPortalAnswer(TestContext.tempPath("gone/Joltmate-Logs.txt"))
        mouseClick(findChild(page, "exportButton"))
        const failure = findChild(page, "exportFailure")
        tryVerify(() => failure.visible, 5000)
        verify(!findChild(page, "exportDone").visible)
        verify(failure.text.indexOf("The log was not exported to " + TestContext.tempPath("gone/Joltmate-Logs.txt") + " (") === 0,
               failure.text)
        verify(!TestContext.exists(ViewText.fileUrl(TestContext.tempPath("gone/Joltmate-Logs.txt"))))
        TestContext.stopPortal()
    }

    // No portal on the bus: Qt's dialog opens instead, saying "Save", in a folder that
    // exists, offering Joltmate-Logs.txt there; cancelling it writes nothing.
    function test_withoutAPortalQtsDialogOpens() {
        const page = openPage()
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        const dialog = page.exportDialog
        compare(dialog.title, "Export Logs")
        waitForRendering(page)
        mouseClick(findChild(page, "exportButton"))
        const fallback = dialog.fallbackDialog
        tryVerify(() => fallback.visible, 5000)
        verify(dialog.fallbackReason.indexOf("org.freedesktop.portal.Desktop") >= 0, dialog.fallbackReason)
        compare(fallback.acceptLabel, "Save")
        compare(ViewText.localPath(fallback.currentFolder), ViewText.exportFolder)
        verify(TestContext.exists(fallback.currentFolder))
        verify(fallback.selectedFile.toString().endsWith("/Joltmate-Logs.txt"))
        const offered = fallback.selectedFile
        fallback.reject()
        wait(50)
        verify(!TestContext.exists(offered))
    }

    // One entry is "1 log entry"; the filter and the search narrow the list and say so.
    function test_filterAndSearch() {
        const page = openPage()
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        compare(findChild(page, "countText").text, "1 log entry")
        TestContext.addEntry("Lock Screen", "", "no locker answered", true)
        TestContext.addEntry("Shell Script", "/home/sam/backup.sh", "rsync: Permission denied", true)
        compare(findChild(page, "countText").text, "3 log entries")
        const list = findChild(page, "entryList")
        tryCompare(list, "count", 3)
        mouseClick(findChild(findChild(page, "filterControl"), "segment_Errors"))
        tryCompare(list, "count", 2)
        compare(findChild(page, "countText").text, "2 of 3 log entries")
        const search = findChild(page, "searchField")
        search.text = "PERMISSION"
        tryCompare(list, "count", 1)
        waitForRendering(list)
        compare(findChild(list.itemAtIndex(0), "sourceText").text, "Shell Script")
        mouseClick(findChild(findChild(page, "filterControl"), "segment_All"))
        search.text = "lock"
        tryCompare(list, "count", 1) // the source matches too
        search.text = ""
        tryCompare(list, "count", 3)
        compare(findChild(page, "countText").text, "3 log entries")
    }

    // The filter is one Tab stop, on its chosen segment; the arrows choose and the focus
    // follows, so a screen reader reads each choice out.
    function test_filterByKeyboard() {
        const page = openPage()
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        TestContext.addEntry("Lock Screen", "", "no locker answered", true)
        const filter = findChild(page, "filterControl")
        const all = findChild(filter, "segment_All")
        const errors = findChild(filter, "segment_Errors")
        tryVerify(() => all.visible)
        compare(findChild(page, "clearButton").nextItemInFocusChain(true), all)
        verify(!errors.activeFocusOnTab)
        all.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(all, "focusRing").visible)
        keyClick(Qt.Key_Right)
        compare(filter.value, 1)
        tryVerify(() => errors.activeFocus)
        tryCompare(findChild(page, "entryList"), "count", 1)
        verify(errors.activeFocusOnTab && !all.activeFocusOnTab)
        compare(errors.Accessible.checked, true)
        keyClick(Qt.Key_Left)
        compare(filter.value, 0)
        tryVerify(() => all.activeFocus)
    }

    // A long output shows three lines until "Show all" opens it whole.
    function test_rowExpandsToItsWholeOutput() {
        const page = openPage()
        const lines = []
        for (let i = 1; i <= 10; ++i)
            lines.push("line " + i)
        TestContext.addEntry("Shell Script", "", lines.join("\n"), true)
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        const list = findChild(page, "entryList")
        tryCompare(list, "count", 2)
        waitForRendering(list)
        const longRow = list.itemAtIndex(1)
        const output = findChild(longRow, "outputText")
        const button = findChild(longRow, "expandButton")
        verify(button.visible)
        verify(!findChild(list.itemAtIndex(0), "expandButton").visible)
        const collapsed = output.height
        mouseClick(button)
        tryVerify(() => output.height > collapsed * 3)
        compare(output.text.replace(/\u2029/g, "\n"), lines.join("\n"))
        compare(button.text, "Show less")
        mouseClick(button)
        tryVerify(() => output.height <= collapsed + 1)
    }
}
