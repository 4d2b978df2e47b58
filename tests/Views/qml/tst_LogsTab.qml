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
        const page = createTemporaryObject(pageComponent, testCase, { logStore: TestContext.logStore })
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
        TestContext.addEntry("AppleScript", "/home/sam/notify.js", "shown", false)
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

    function test_cancelledExportWritesNothing() {
        const page = openPage()
        TestContext.addEntry("Panic Mode", "", "Triggered by Slap", false)
        const dialog = page.exportDialog
        compare(dialog.title, "Export Logs")
        verify(dialog.selectedFile.toString().endsWith("/Joltmate-Logs.txt"))
        dialog.open()
        dialog.reject()
        wait(50)
        verify(!TestContext.exists(dialog.selectedFile))
    }
}
