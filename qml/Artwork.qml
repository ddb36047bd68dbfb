import QtQuick

// A picture in a rounded frame, a note as its placeholder until it is there. Children draw over it.
// A sprite comes with its corners rounded to the frame's (clip cuts only square corners).
Rectangle {
    id: frame
    property string source
    readonly property bool ready: picture.status === Image.Ready

    radius: 10
    color: Qt.rgba(0, 0, 0, 0.25)
    clip: true
    Text {
        anchors.centerIn: parent
        visible: !frame.ready
        text: "\u266B"
        color: Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: frame.width * 0.4
        Accessible.ignored: true
    }
    Image {
        id: picture
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        // Served at the frame's own pixels, not at the picture's.
        sourceSize.width: Math.ceil(frame.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(frame.height * Screen.devicePixelRatio)
        source: frame.source.startsWith("image://") && frame.radius > 0
                ? frame.source + "?corners=" + (frame.radius * Screen.devicePixelRatio).toFixed(1) : frame.source
        asynchronous: true
        // The sprite is held in C++ already.
        cache: false
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
}
