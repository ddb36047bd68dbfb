pragma ComponentBehavior: Bound

import QtQuick

// What the how-to-play window shows inside its frame.
Column {
    id: howTo
    // The window's root behaviour; this window has none yet.
    property QtObject view: null
    spacing: 14

    Repeater {
        model: [
            qsTr("Every playlist has one track of the day, the same for everyone today."),
            qsTr("Listen to the first second, then type and pick the track from the playlist."),
            qsTr("A skip or a miss plays a longer part. You have six tries."),
            qsTr("Share your squares, keep your streak, and come back tomorrow.")
        ]
        Text {
            required property string modelData
            width: howTo.width
            text: modelData
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 16
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
