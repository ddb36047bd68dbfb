import QtQuick
import Tunefox.Engine
import Tunefox.Shell

// The one modal dialog; draws what the ModalWindow behaviour holds and forwards its button presses.
ElementItem {
    id: dialog
    required property ModalWindow window

    element: window ? window.element : null
    width: Math.min(parent.width - 48, 360)
    height: content.implicitHeight + 48
    anchors.centerIn: parent
    Accessible.role: Accessible.Dialog
    Accessible.name: window ? window.titleText.text : ""

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.surface
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            width: parent.width
            text: dialog.window ? RichText.toHtml(dialog.window.titleText.text, font.pixelSize) : ""
            textFormat: Text.RichText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: dialog.window ? RichText.toHtml(dialog.window.bodyText.text, font.pixelSize) : ""
            textFormat: Text.RichText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            PillButton {
                visible: dialog.window !== null && dialog.window.closeButton.visible
                secondary: true
                text: qsTr("Close")
                onClicked: dialog.window.closeButton.click()
            }
            PillButton {
                visible: dialog.window !== null && dialog.window.confirmButton.visible
                text: dialog.window ? dialog.window.confirmButtonText.text : ""
                onClicked: dialog.window.confirmButton.click()
            }
        }
    }
}
