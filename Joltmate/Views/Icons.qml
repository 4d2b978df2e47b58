pragma Singleton
import QtQuick

// The one table from the symbol names the interface uses to glyphs of the Material Design
// Icons font (Debian's fonts-materialdesignicons-webfont). The font has no raised hand:
// SymbolIcon draws "hand.raised.fill" itself.
QtObject {
    readonly property string family: "Material Design Icons"
    readonly property var glyphs: ({
        "gearshape.fill": "\uF493",
        "waveform.path.ecg": "\uF430",
        "bolt.fill": "\uF241",
        "text.page.fill": "\uF219",
        "cable.connector": "\uF553",
        "play.fill": "\uF40A",
        "arrow.right": "\uF054",
        "speaker.wave.2.fill": "\uF57E",
        "eye.slash.fill": "\uF209",
        "rectangle.on.rectangle": "\uF248",
        "camera.fill": "\uF100",
        "lock.fill": "\uF33E",
        "exclamationmark.triangle.fill": "\uF026",
        "exclamationmark.circle.fill": "\uF028",
        "terminal.fill": "\uF18D",
        "pause.fill": "\uF3E4",
        "power": "\uF425",
        "envelope.fill": "\uF1EE",
        "arrow.triangle.2.circlepath": "\uF450",
        "rectangle.stack.fill": "\uF328"
    })

    function glyph(symbol) {
        return glyphs[symbol] !== undefined ? glyphs[symbol] : ""
    }
}
