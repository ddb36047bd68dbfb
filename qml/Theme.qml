pragma Singleton
import QtQuick
import Tunefox.Colour

// Colours and sizes shared by every view. The colours are the core screen's themed palette (the player's
// theme), which CoreScreen.qml hands over once it is loaded; until then, and after it went, the standard
// theme's.
QtObject {
    property ThemePalette palette: null

    readonly property color background: palette ? palette.background : "#15121f"
    readonly property color backgroundLight: palette ? palette.backgroundLight : "#241d3a"
    readonly property color surface: palette ? palette.surface : "#2c2545"
    readonly property color accent: palette ? palette.accent : "#ff7a3d"
    // Text and icons over the accent.
    readonly property color onAccent: palette ? palette.onAccent : "#15121f"
    readonly property color text: palette ? palette.text : "#f4f1fb"
    readonly property color textDim: palette ? palette.textDim : "#b5acd1"
    readonly property int radius: 16
    readonly property string fontFamily: "DejaVu Sans"
}
