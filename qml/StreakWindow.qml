pragma ComponentBehavior: Bound
import QtQuick
import Tunefox.Shell

// What the streak window shows inside its frame: the days in a row won now, and the most ever.
WindowContents {
    id: contents
    required property ShellStreakWindow view
    spacing: 12

    component Figure: Column {
        id: figure
        required property string value
        required property string caption
        width: (contents.width - row.spacing) / 2
        spacing: 4
        Accessible.role: Accessible.StaticText
        Accessible.name: caption + ": " + value
        Text {
            width: parent.width
            text: figure.value
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 44
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 20
            horizontalAlignment: Text.AlignHCenter
            Accessible.name: figure.Accessible.name
        }
        Text {
            width: parent.width
            text: figure.caption
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.name: figure.Accessible.name
        }
    }

    Row {
        id: row
        spacing: 12
        Figure {
            value: contents.view.currentText.text
            caption: qsTr("Current streak")
        }
        Figure {
            value: contents.view.bestText.text
            caption: qsTr("Best streak")
        }
    }
    Text {
        width: contents.width
        text: qsTr("Win a game every day to keep your streak going.")
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
