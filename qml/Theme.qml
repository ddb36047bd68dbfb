pragma Singleton
import QtQuick

// Colours and sizes shared by every view.
QtObject {
    readonly property color background: "#15121f"
    readonly property color backgroundLight: "#241d3a"
    readonly property color surface: "#2c2545"
    readonly property color accent: "#ff7a3d"
    readonly property color text: "#f4f1fb"
    readonly property color textDim: "#b5acd1"
    readonly property int radius: 16
    readonly property string fontFamily: "DejaVu Sans"
}
