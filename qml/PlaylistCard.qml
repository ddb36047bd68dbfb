import QtQuick
import Tunefox.Engine
import Tunefox.Menu

// One playlist card in a list row, a grid tile or the featured slot. Its colours come from the artwork's
// palette; the text turns dark on a light palette.
ElementItem {
    id: root
    required property Playlist card
    // "list", "grid" or "featured"
    property string layout: "list"

    readonly property color background: card.backgroundImage.color
    readonly property color gradient: card.gradientImage.color
    readonly property bool light: 0.299 * background.r + 0.587 * background.g + 0.114 * background.b > 0.62
    readonly property color ink: light ? "#15121f" : Theme.text
    readonly property color inkDim: light ? "#3a3350" : Theme.textDim
    readonly property bool featured: layout === "featured"
    readonly property bool tile: layout === "grid"
    readonly property real artSize: featured ? Math.min(150, width * 0.38) : tile ? width - 24 : 76

    element: card.element
    followMoves: true
    implicitHeight: featured ? artSize + 32 : tile ? artSize + 84 : 100
    Accessible.role: Accessible.Button
    Accessible.name: card.playlistTitleText.text.length > 0 ? qsTr("Play %1").arg(card.playlistTitleText.text)
                                                             : qsTr("Playlist loading")

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        gradient: Gradient {
            orientation: root.tile ? Gradient.Vertical : Gradient.Horizontal
            GradientStop { position: 0.0; color: root.background }
            GradientStop { position: 1.0; color: root.gradient }
        }
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    MouseArea {
        id: press
        anchors.fill: parent
        onClicked: root.card.mainButton.click()
    }
    scale: press.pressed ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: 90 } }

    // The artwork, or the placeholder until it comes.
    Artwork {
        id: art
        x: 12
        y: root.tile ? 12 : (root.height - height) / 2
        width: root.artSize
        height: root.artSize
        source: root.card.playlistImage.source
        // Today's game is done.
        ElementItem {
            element: root.card.completedOverlay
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
        x: root.tile ? 14 : art.x + art.width + 14
        y: root.tile ? art.y + art.height + 10 : (root.height - height) / 2
        width: root.width - x - (root.tile ? 14 : 56)
        spacing: 3
        Text {
            width: parent.width
            visible: root.featured
            elide: Text.ElideRight
            text: qsTr("TODAY'S FEATURED PLAYLIST")
            color: root.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 1
        }
        Text {
            width: parent.width
            text: root.card.playlistTitleText.text.length > 0 ? root.card.playlistTitleText.text : qsTr("Loading\u2026")
            color: root.ink
            font.family: Theme.fontFamily
            font.pixelSize: root.featured ? 20 : 16
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: root.featured ? 2 : 1
            wrapMode: root.featured ? Text.Wrap : Text.NoWrap
        }
        Text {
            width: parent.width
            visible: text.length > 0
            text: root.card.songCountText.text
            color: root.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Text {
            width: parent.width
            visible: !root.tile && text.length > 0
            text: root.card.descriptionText.text
            color: root.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: root.featured ? 3 : 1
            wrapMode: Text.Wrap
        }
    }

    // The heart.
    FavouriteHeart {
        id: heart
        x: root.width - width - 8
        y: root.tile ? root.height - height - 8 : 8
        width: 40; height: 40
        favourite: root.card.favouriteButton
        toggle: root.card.favouriteToggle
        ink: root.ink
        fill: Qt.rgba(0, 0, 0, heart.down ? 0.3 : 0.15)
        glyphSize: 22
        Accessible.name: qsTr("Favourite %1").arg(root.card.playlistTitleText.text)
    }
}
