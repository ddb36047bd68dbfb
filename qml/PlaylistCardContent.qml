import QtQuick
import Tunefox.Engine

// What a playlist card draws near the screen: its colours, artwork, texts and heart. PlaylistCard.qml
// loads it only while the card is near the screen.
Item {
    id: drawn
    // The card this draws.
    required property PlaylistCard frame
    readonly property color background: frame.card.shownBackground
    readonly property color gradient: frame.card.shownGradient
    // Picked by the card for contrast over the whole gradient (4.5:1 at least).
    readonly property color ink: frame.card.ink
    readonly property color inkDim: frame.card.inkDim
    readonly property bool horizontal: !frame.tile
    readonly property real artRadius: frame.artSize > 100 ? 12 : 8

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        gradient: Gradient {
            orientation: drawn.horizontal ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: 0.0; color: drawn.background }
            GradientStop { position: 1.0; color: drawn.gradient }
        }
    }

    MouseArea {
        id: press
        anchors.fill: parent
        onClicked: drawn.frame.card.mainButton.click()
    }
    scale: press.pressed ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: 90 } }

    // The featured label: above the artwork on a narrow window, above the title on a wide one.
    Text {
        id: label
        visible: drawn.frame.featured
        x: drawn.frame.wide ? texts.x : 14
        y: drawn.frame.wide ? texts.y : (drawn.frame.labelRow - height) / 2
        width: drawn.frame.wide ? texts.width : drawn.width - x - 56
        elide: Text.ElideRight
        text: qsTr("TODAY'S FEATURED PLAYLIST")
        color: drawn.inkDim
        font.family: Theme.fontFamily
        font.pixelSize: drawn.frame.wide ? 13 : 11
        font.bold: true
        font.letterSpacing: drawn.frame.wide ? 1.5 : 1
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Today's featured playlist")
    }

    // The artwork, or the placeholder until it comes.
    Artwork {
        id: art
        x: drawn.frame.wide ? 16 : 12
        y: drawn.frame.wide ? 16 : drawn.frame.tile ? 12 : drawn.frame.featured ? drawn.frame.labelRow
                                                                               : (drawn.height - height) / 2
        width: drawn.frame.artSize
        height: drawn.frame.artSize
        radius: drawn.artRadius
        source: drawn.frame.card.playlistImage.source
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Artwork of %1").arg(drawn.frame.title)
        // Today's game is done.
        ElementItem {
            element: drawn.frame.card.completedOverlay
            anchors.fill: parent
            Rectangle { anchors.fill: parent; radius: art.radius; color: Qt.rgba(0, 0, 0, 0.6) }
            Text {
                anchors.centerIn: parent
                text: "\u2713"
                color: "white"
                font.pixelSize: parent.width * 0.45
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Played today")
            }
        }
    }

    // Placed by value rather than by anchors: a card can change layout when the window is resized. The
    // heart keeps a column of its own, so no text runs under it.
    Column {
        id: texts
        x: drawn.frame.tile ? 14 : art.x + art.width + (drawn.frame.wide ? 28 : 14)
        y: drawn.frame.tile ? art.y + art.height + 10 : art.y + (art.height - height) / 2
        width: drawn.frame.wide ? Math.min(drawn.width - x - 72, 640)
                                : drawn.width - x - (drawn.frame.featured ? 14 : 56)
        spacing: drawn.frame.wide ? 6 : 3
        // The label's line, on a wide card.
        Item { width: 1; height: label.height; visible: drawn.frame.wide }
        Text {
            id: title
            width: parent.width
            text: drawn.frame.title.length > 0 ? drawn.frame.title : qsTr("Loading\u2026")
            color: drawn.ink
            font.family: Theme.fontFamily
            font.pixelSize: drawn.frame.wide ? 30 : drawn.frame.featured ? 20 : 16
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            visible: text.length > 0
            text: drawn.frame.songCount
            color: drawn.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: drawn.frame.wide ? 15 : 13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            visible: !drawn.frame.tile && text.length > 0
            text: drawn.frame.card.descriptionText ? drawn.frame.card.descriptionText.text : ""
            color: drawn.inkDim
            font.family: Theme.fontFamily
            font.pixelSize: drawn.frame.wide ? 16 : 13
            elide: Text.ElideRight
            // A list row has room for two lines under a title of one.
            maximumLineCount: drawn.frame.featured ? 3 : title.lineCount > 1 ? 1 : 2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        // What a press does, on the wide featured card: drawn in the inks, so it reads as the title does.
        Rectangle {
            visible: drawn.frame.wide
            width: play.implicitWidth + 36
            height: 40
            radius: 20
            color: drawn.ink
            Text {
                id: play
                anchors.centerIn: parent
                text: qsTr("\u25B6  Play today's track")
                color: drawn.background
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Play today's track")
            }
        }
    }

    // The heart: beside the title in a tile, at the end of a list row, in the label's row of a featured card.
    FavouriteHeart {
        id: heart
        x: drawn.width - width - 8
        y: drawn.frame.tile ? art.y + art.height + 6
                            : drawn.frame.featured ? (drawn.frame.wide ? 12 : (drawn.frame.labelRow - height) / 2)
                                                   : (drawn.height - height) / 2
        width: 40; height: 40
        favourite: drawn.frame.card.favouriteButton
        toggle: drawn.frame.card.favouriteToggle
        ink: drawn.ink
        fill: Qt.rgba(0, 0, 0, heart.down ? 0.3 : 0.15)
        glyphSize: 22
        // Reached with Tab after its card; a tap does not take the focus from where it was.
        focusPolicy: Qt.TabFocus
        Accessible.name: drawn.frame.card.favourite ? qsTr("Remove %1 from favourites").arg(drawn.frame.title)
                                                    : qsTr("Add %1 to favourites").arg(drawn.frame.title)
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: drawn.ink
            visible: heart.activeFocus
        }
    }
}
