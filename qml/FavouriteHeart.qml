import QtQuick
import QtQuick.Controls
import Tunefox.Colour
import Tunefox.Engine

// The favourite heart: the outline and the filled heart of a FavouriteButton, flipping as their elements
// tween; a press goes to the heart's button.
RoundButton {
    id: heart
    required property FavouriteButton favourite
    required property UiButton toggle
    property color ink: Theme.text
    property color fill: Theme.surface
    property int glyphSize: 24

    flat: true
    focusPolicy: Qt.NoFocus
    Accessible.checkable: true
    Accessible.checked: favourite.image.scale.x > 0.5
    Keys.onReturnPressed: toggle.click()
    Keys.onEnterPressed: toggle.click()
    background: Rectangle {
        radius: heart.width / 2
        color: heart.fill
        FocusRing { shown: heart.visualFocus; radius: height / 2 }
    }
    contentItem: Item {
        ElementItem {
            element: heart.favourite.outline
            anchors.fill: parent
            Text { anchors.centerIn: parent; text: "\u2661"; color: heart.ink; font.pixelSize: heart.glyphSize }
        }
        ElementItem {
            element: heart.favourite.image
            anchors.fill: parent
            Text { anchors.centerIn: parent; text: "\u2665"; color: Theme.accent; font.pixelSize: heart.glyphSize }
        }
    }
    onClicked: toggle.click()
}
