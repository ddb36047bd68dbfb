import QtQuick
import Tunefox.Engine

// One of the shell's windows: a panel over the dimmer with a title, what the window shows, and a close
// button.
ElementItem {
    id: frame
    property string title
    property UiButton closeButton: null
    default property alias content: body.data

    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 380)
    height: column.implicitHeight + 48
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.surface
    }
    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16
        Text {
            width: parent.width
            text: frame.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Column {
            id: body
            width: parent.width
            spacing: 12
        }
        PillButton {
            anchors.horizontalCenter: parent.horizontalCenter
            secondary: true
            text: qsTr("Close")
            visible: frame.closeButton !== null
            onClicked: frame.closeButton.click()
        }
    }
}
