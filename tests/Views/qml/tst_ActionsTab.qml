import QtQuick
import QtQuick.Controls
import QtTest
import Joltmate.Views
import Joltmate.Tests

TestCase {
    id: testCase
    name: "ActionsTab"
    when: windowShown
    visible: true
    width: 820
    height: 1000

    Component {
        id: pageComponent
        ActionsTabView { width: 820; height: 1000 }
    }

    function init() {
        TestContext.reset()
    }

    function openPage() {
        const page = createTemporaryObject(pageComponent, testCase, { viewModel: TestContext.viewModel })
        waitForRendering(page)
        return page
    }

    // The page with its preview gate held closed: the gate's timer cannot have fired before
    // the event loop runs, however slow the first render is.
    function openPageWithGateClosed() {
        const page = createTemporaryObject(pageComponent, testCase, { viewModel: TestContext.viewModel })
        tryVerify(() => page.card("soundCard") !== null)
        const gate = findChild(page.card("soundCard"), "previewGate")
        verify(gate && gate.running, "the page arms its preview gate on appearing")
        gate.stop()
        waitForRendering(page)
        verify(!page.card("soundCard").didAppear)
        return page
    }

    function badge(page, card) {
        return findChild(findChild(page, card), "statusBadge")
    }

    // Opening shows the stored choice (none: the default) and loads nothing: the sound
    // action already holds it. (The Part loaded the default again at every opening, which
    // threw away the user's pick.)
    function test_opensOnBundledWithTheDefaultSoundAndNoPreview() {
        const page = openPage()
        compare(page.card("soundCard").soundMode, SoundActionCard.SoundMode.Bundled)
        const picker = findChild(page, "soundPicker")
        compare(picker.currentText, "Alert")
        compare(TestContext.soundsOpened().length, 0)
        wait(450)
        compare(TestContext.soundPlays(), 0)
    }

    // A pick is kept: leaving the tab and coming back shows it and loads nothing.
    function test_thePickedSoundSurvivesATabSwitch() {
        let page = openPage()
        const picker = findChild(page, "soundPicker")
        const chime = picker.titles.indexOf("Chime")
        verify(chime >= 0, picker.titles.join(", "))
        picker.activated(chime)
        compare(TestContext.viewModel.config.bundledSound, "chime.mp3")
        verify(TestContext.soundsOpened()[0].endsWith("/chime.mp3"), TestContext.soundsOpened()[0])
        page.destroy()
        wait(0)
        page = openPage()
        compare(findChild(page, "soundPicker").currentText, "Chime")
        compare(TestContext.soundsOpened().length, 1)
    }

    function test_aPickLoadsAndPlaysOnceAfterTheGate() {
        const page = openPageWithGateClosed()
        const picker = findChild(page, "soundPicker")
        verify(picker.count > 1, "the build's Sounds folder holds several sounds")
        // Before the gate opens (the first 0.3 s) a pick loads but stays silent.
        picker.activated(picker.currentIndex === 0 ? 1 : 0)
        compare(TestContext.soundsOpened().length, 1)
        wait(50)
        compare(TestContext.soundPlays(), 0)
        findChild(page.card("soundCard"), "previewGate").start()
        tryVerify(() => page.card("soundCard").didAppear)
        const other = picker.currentIndex === 0 ? 1 : 0
        picker.activated(other)
        compare(TestContext.soundsOpened().length, 2)
        tryVerify(() => TestContext.soundPlays() === 1)
        wait(50)
        compare(TestContext.soundPlays(), 1)
        compare(TestContext.viewModel.config.soundFilePath, "")
    }

    function test_storedCustomPathOpensOnTheFileRowAndLoadsNothing() {
        TestContext.viewModel.config.soundFilePath = "/srv/sounds/knock.wav"
        const page = openPage()
        compare(page.card("soundCard").soundMode, SoundActionCard.SoundMode.CustomFile)
        compare(findChild(findChild(page, "soundFileRow"), "fileText").text, "/srv/sounds/knock.wav")
        compare(TestContext.soundsOpened().length, 0)
        // Back to "Bundled": neither clears the path nor loads a sound.
        mouseClick(findChild(findChild(page, "soundSource"), "segment_Bundled"))
        compare(page.card("soundCard").soundMode, SoundActionCard.SoundMode.Bundled)
        compare(TestContext.viewModel.config.soundFilePath, "/srv/sounds/knock.wav")
        compare(TestContext.soundsOpened().length, 0)
    }

    function test_choosingASoundFileStoresItWithoutPreview() {
        const page = openPage()
        tryVerify(() => page.card("soundCard").didAppear)
        page.card("soundCard").soundFileChosen("/srv/sounds/bell.wav")
        compare(TestContext.viewModel.config.soundFilePath, "/srv/sounds/bell.wav")
        compare(page.card("soundCard").soundMode, SoundActionCard.SoundMode.CustomFile)
        compare(TestContext.soundsOpened()[TestContext.soundsOpened().length - 1], "/srv/sounds/bell.wav")
        wait(50)
        compare(TestContext.soundPlays(), 0)
    }

    function test_openAppShowsTheEntryNameAndTurnsReady() {
        const page = openPage()
        compare(badge(page, "openAppCard").text, "Needs setup")
        compare(badge(page, "openAppCard").tone, BrandBadge.Tone.Warning)
        const path = TestContext.writeFile("org.example.Notes.desktop",
            "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes %U\n")
        page.card("openAppCard").applicationChosen(path)
        compare(TestContext.viewModel.config.openAppPath, path)
        compare(TestContext.viewModel.config.openAppBundleID, "org.example.Notes")
        compare(findChild(findChild(page, "appRow"), "fileText").text, "Notes")
        compare(badge(page, "openAppCard").text, "Ready")
        // A plain executable: its file name, no identifier.
        page.card("openAppCard").applicationChosen("/usr/bin/xterm")
        compare(TestContext.viewModel.config.openAppBundleID, "")
        compare(findChild(findChild(page, "appRow"), "fileText").text, "xterm")
    }

    // The installed applications by name, narrowed by the search; a pick stores the
    // entry's path and id. "Other…" still asks the file chooser.
    function test_openAppChooserSearchesAndPicks() {
        const notes = TestContext.installApplication("org.example.Notes",
            "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes %U\n")
        TestContext.installApplication("org.example.Sketch",
            "[Desktop Entry]\nType=Application\nName=Sketch Pad\nExec=sketch\n")
        TestContext.installApplication("org.example.Helper",
            "[Desktop Entry]\nType=Application\nName=Notes Helper\nExec=helper\nNoDisplay=true\n")
        const page = openPage()
        const card = page.card("openAppCard")
        mouseClick(findChild(findChild(card, "appRow"), "chooseButton"))
        const chooser = findChild(card, "appChooser")
        tryVerify(() => chooser.opened)
        const list = findChild(card, "appList")
        verify(list.count >= 2)
        const search = findChild(card, "appSearch")
        tryVerify(() => search.activeFocus)
        keyClick(Qt.Key_N); keyClick(Qt.Key_O); keyClick(Qt.Key_T); keyClick(Qt.Key_E)
        compare(search.text, "note")
        compare(list.count, 1) // the NoDisplay helper is not offered
        waitForRendering(list)
        mouseClick(findChild(list, "app_Notes"))
        tryVerify(() => !chooser.visible)
        compare(TestContext.viewModel.config.openAppPath, notes)
        compare(TestContext.viewModel.config.openAppBundleID, "org.example.Notes")
        compare(findChild(findChild(card, "appRow"), "fileText").text, "Notes")
        // Return picks the first match.
        mouseClick(findChild(findChild(card, "appRow"), "chooseButton"))
        tryVerify(() => chooser.opened && search.activeFocus)
        compare(search.text, "")
        keyClick(Qt.Key_S); keyClick(Qt.Key_K)
        compare(list.count, 1)
        keyClick(Qt.Key_Return)
        tryVerify(() => TestContext.viewModel.config.openAppBundleID === "org.example.Sketch")
        // Nothing matches: said so.
        mouseClick(findChild(findChild(card, "appRow"), "chooseButton"))
        tryVerify(() => chooser.opened && search.activeFocus)
        keyClick(Qt.Key_Q); keyClick(Qt.Key_Z)
        compare(list.count, 0)
        verify(findChild(card, "noApps").visible)
        // Any file through the desktop's chooser.
        const other = TestContext.writeFile("other-app.desktop",
            "[Desktop Entry]\nType=Application\nName=Other App\nExec=other\n")
        compare(TestContext.startPortal(other), "")
        mouseClick(findChild(card, "otherAppButton"))
        tryVerify(() => TestContext.viewModel.config.openAppPath === other, 5000)
        verify(!chooser.visible)
        compare(TestContext.portalCalls()[0].method, "OpenFile")
        compare(TestContext.viewModel.config.openAppBundleID, "other-app")
        TestContext.stopPortal()
    }

    function test_inlineScriptIsStoredKeystrokeByKeystroke() {
        const page = openPage()
        const config = TestContext.viewModel.config
        mouseClick(findChild(findChild(page, "appleScriptSource"), "segment_Inline text"))
        compare(config.appleScriptSourceIsFile, false)
        compare(badge(page, "appleScriptCard").text, "Needs setup")
        const editor = findChild(page, "inlineEditor")
        editor.forceActiveFocus()
        keyClick(Qt.Key_A)
        compare(config.appleScriptInlineText, "a")
        compare(badge(page, "appleScriptCard").text, "Ready")
        keyClick(Qt.Key_B)
        compare(config.appleScriptInlineText, "ab")
        mouseClick(findChild(findChild(page, "appleScriptSource"), "segment_File"))
        compare(config.appleScriptSourceIsFile, true)
        compare(badge(page, "appleScriptCard").text, "Needs setup")
        compare(config.appleScriptInlineText, "ab")
    }

    // An action that cannot work in this session says why instead of "Ready".
    function test_panicCardSaysWhyItCannotWork() {
        let page = openPage()
        compare(badge(page, "panicCard").text, "Ready")
        verify(!findChild(findChild(page, "panicCard"), "unavailableReason").visible)
        TestContext.setNoWindowControl("this GNOME Wayland session does not let one application hide another's windows")
        page.destroy()
        page = openPage()
        compare(badge(page, "panicCard").text, "Not available here")
        const reason = findChild(findChild(page, "panicCard"), "unavailableReason")
        verify(reason.visible)
        compare(reason.text, "This GNOME Wayland session does not let one application hide another's windows.")
    }

    // A long inline script scrolls in its box: the warning under it stays inside the card.
    function test_longInlineScriptKeepsTheWarningInside() {
        const lines = []
        for (let i = 0; i < 30; ++i)
            lines.push("const line" + i + " = " + i + ";")
        TestContext.viewModel.setAppleScriptSource(false, "", lines.join("\n"))
        const page = openPage()
        const card = findChild(page, "appleScriptCard")
        const warning = findChild(card, "scriptWarning")
        verify(warning.visible)
        const bottom = warning.mapToItem(card, 0, warning.height).y
        verify(bottom <= card.height, "warning ends at " + bottom + " in a card of " + card.height)
    }

    // A path cut short keeps its start and file name, and shows whole on hover.
    function test_longPathIsCutInTheMiddleWithATooltip() {
        const path = "/home/sam/Projects/automation/scripts/nightly/backup-to-external-drive-and-notify.sh"
        TestContext.viewModel.setShellScriptPath(path)
        const page = openPage()
        const text = findChild(findChild(page, "shellScriptCard"), "fileText")
        verify(text.truncated)
        mouseMove(text, text.width / 2, text.height / 2)
        tryVerify(() => text.ToolTip.visible, 3000)
        compare(text.ToolTip.text, path)
    }

    function test_shellScriptTurnsReady() {
        const page = openPage()
        compare(badge(page, "shellScriptCard").text, "Needs setup")
        page.card("shellScriptCard").shellScriptChosen("/home/sam/backup.sh")
        compare(TestContext.viewModel.config.shellScriptPath, "/home/sam/backup.sh")
        compare(badge(page, "shellScriptCard").text, "Ready")
    }
}
