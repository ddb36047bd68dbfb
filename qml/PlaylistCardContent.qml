import QtQuick
import Tunefox.Engine

// What a playlist card draws near the screen: its colours, artwork, texts and heart. PlaylistCard.qml
// loads it only while the card is near the screen.
Item {
    id: drawn
    // The card this draws.
    required property PlaylistCard frame
    readonly property color background: drawn.frame.card.backgroundImage.color
    readonly property color gradient: drawn.frame.card.gradientImage.color
    readonly property bool light: 0.299 * background.r + 0.587 * background.g + 0.114 * background.b > 0.62
    readonly property color ink: light ? "#15121f" : Theme.text
    readonly property color inkDim: light ? "#3a3350" : Theme.textDim

    Accessible.role: Accessible.Button
    Accessible.name: drawn.frame.card.playlistTitleText.text.length > 0
                     ? qsTr("Play %1").arg(drawn.frame.card.playlistTitleText.text) : qsTr("Playlist loading")

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        gradient: Gradient {
            orientation: drawn.frame.tile ? Gradient.Vertical : Gradient.Horizontal
            GradientStop { position: 0.0; color: drawn.background }
            GradientStop { position: 1.0; color: drawn.gradient }
        }
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    MouseArea {
        id: press
        anchors.fill: parent
        onClicked: drawn.frame.card.mainButton.click()
    }
    scale: press.pressed ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: 90 } }

    // The artwork, or the placeholder until it comes.
    Artwork {
        id: art
        x: 12
        y: drawn.frame.tile ? 12 : (drawn.frame.height - height) / 2
        width: drawn.frame.artSize
        height: drawn.frame.artSize
        source: drawn.frame.card.playlistImage.source
        // Today's game is done.
        ElementItem {
            element: drawn.frame.card.completedOverlay
            anchors.fill: parent
            Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.55) }
            Text {
                anchors.centerIn: parent
                text: "\u2713"
                color: "white"
                font.pixelSize: parent.width * 0.45
                font.bold: true
                Accessible.name: qsTr("Played today")
            }
        }
    }

    // Placed by value rather than by anchors: a card can change layout when the window is resized.
    Column {
        id: texts
        x: drawn.frame.tile ? 14 : art.x + art.width + 14
        y: drawn.frame.tile ? art.y + art.height + 10 : (drawn.frame.height - height) / 2
        // Clear of the heart at the right: beside the texts in a row, level with their last lines in a tile.
        width: drawn.frame.width - x - 56
        spacing: 3
        Text {
            width: parent.width
            visible: drawn.frame.featured
            elide: Text.ElideRight
            text: qsTr("TODAY'S FEATURED PLAYLIST")
            color: drawn.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 1
        }
        Text {
            width: parent.width
            text: drawn.frame.card.playlistTitleText.text.length > 0 ? drawn.frame.card.playlistTitleText.text : qsTr("Loading\u2026")
            color: drawn.ink
            font.family: Theme.fontFamily
            font.pixelSize: drawn.frame.featured ? 20 : 16
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: drawn.frame.featured ? 2 : 1
            wrapMode: drawn.frame.featured ? Text.Wrap : Text.NoWrap
        }
        Text {
            width: parent.width
            visible: text.length > 0
            text: drawn.frame.card.songCountText.text
            color: drawn.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Text {
            width: parent.width
            visible: !drawn.frame.tile && text.length > 0
            text: drawn.frame.card.descriptionText.text
            color: drawn.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: drawn.frame.featured ? 3 : 1
            wrapMode: Text.Wrap
        }
    }

    // The heart.
    FavouriteHeart {
        id: heart
        x: drawn.frame.width - width - 8
        y: drawn.frame.tile ? drawn.frame.height - height - 8 : 8
        width: 40; height: 40
        favourite: drawn.frame.card.favouriteButton
        toggle: drawn.frame.card.favouriteToggle
        ink: drawn.ink
        fill: Qt.rgba(0, 0, 0, heart.down ? 0.3 : 0.15)
        glyphSize: 22
        Accessible.name: qsTr("Favourite %1").arg(drawn.frame.card.playlistTitleText.text)
    }
}
