import QtQuick
import QtQuick.Controls
import Tunefox.Colour
import Tunefox.Engine

// An animated on/off switch drawn from its ToggleButton: the knob slides with its element, the fill fades
// in with its own. A press (or Space) goes to the switch's button.
AbstractButton {
    id: control
    required property ToggleButton toggle
    required property UiButton button

    implicitWidth: 50
    implicitHeight: 28
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: toggle.active
    onClicked: button.click()
    Keys.onReturnPressed: button.click()
    Keys.onEnterPressed: button.click()

    background: Rectangle {
        radius: height / 2
        color: Theme.backgroundLight
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.text : Theme.textDim
        ElementItem {
            element: control.toggle.fill
            anchors.fill: parent
            Rectangle { anchors.fill: parent; radius: height / 2; color: Theme.accent }
        }
        ElementItem {
            element: control.toggle.gradient
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.25) }
                    GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
        }
    }
    // The knob sits at the centre; its element moves it to either side.
    contentItem: Item {
        ElementItem {
            element: control.toggle.toggleHandle
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: control.height - 6
            height: control.height - 6
            Rectangle { anchors.fill: parent; radius: width / 2; color: Theme.text }
        }
    }
}
