import QtQuick
import Tunefox.Engine as Model

// A scene drawn from ui model objects only: every value comes from C++, each element through the one
// item that draws elements.
Rectangle {
    id: root
    width: 320
    height: 200
    color: "#15121f"

    required property Model.UiImage image
    required property Model.UiLabel label
    required property Model.UiButton button

    Model.ElementItem {
        objectName: "image"
        element: root.image.element
        x: 40; y: 60; width: 80; height: 80
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: root.image.color
        }
    }
    Model.ElementItem {
        element: root.label.element
        x: 150; y: 60
        Text {
            objectName: "label"
            text: root.label.text
            color: "#f4f1fb"
            font.family: "DejaVu Sans"
            font.pixelSize: 20
        }
    }
    Model.ElementItem {
        objectName: "button"
        element: root.button.element
        x: 150; y: 100; width: 130; height: 40
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: root.button.interactable ? "#ff7a3d" : "#555555"
            Text { anchors.centerIn: parent; text: "Press"; color: "white"; font.family: "DejaVu Sans"; font.pixelSize: 16 }
        }
        MouseArea { anchors.fill: parent; onClicked: root.button.click() }
    }
}
