pragma ComponentBehavior: Bound
import QtQuick
import Tunefox.Shell

// A record's three figures side by side: games played, games won and the share won.
Row {
    id: figures
    required property Stats stats
    readonly property real cellWidth: width / 3

    component Figure: Column {
        id: figure
        required property string value
        required property string caption
        width: figures.cellWidth
        spacing: 2
        Accessible.role: Accessible.StaticText
        Accessible.name: caption + ": " + value
        Text {
            width: parent.width
            text: figure.value
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.bold: true
            // "100.0%" on a narrow phone: smaller rather than cut.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            Accessible.name: figure.Accessible.name
        }
        Text {
            width: parent.width
            text: figure.caption
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Accessible.name: figure.Accessible.name
        }
    }

    Figure {
        value: figures.stats.gamesPlayedText.text
        caption: qsTr("Played")
    }
    Figure {
        value: figures.stats.gamesWonText.text
        caption: qsTr("Won")
    }
    Figure {
        value: figures.stats.winPercentageText.text
        caption: qsTr("Win rate")
    }
}
