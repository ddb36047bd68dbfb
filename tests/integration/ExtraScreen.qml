import QtQuick
import Tunefox.Engine as Engine

// A screen drawn only while it is loaded.
Item {
    id: root
    required property Engine.Behaviour screen
    anchors.fill: parent
    Text {
        anchors.centerIn: parent
        visible: root.screen.visible
        text: root.screen.element.name === "extra" ? "Extra screen" : ""
        color: "white"
    }
}
