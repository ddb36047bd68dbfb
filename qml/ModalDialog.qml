import QtQuick
import Tunefox.Engine
import Tunefox.Shell

// The one modal dialog; draws what the ModalWindow behaviour holds and forwards its button presses. Open, it
// has the keyboard's focus (CoreScreen.qml gives it to the confirm button, else the close button): Tab moves
// between its buttons, Escape presses Close. A dialog without a close button asks for its answer: Escape
// leaves it open, so that it never runs an action (Try Again, Retry, Quit) the player did not choose.
ElementItem {
    id: dialog
    required property ModalWindow window
    // Opens the link the player taps in the text.
    required property TMPLinkClicker links
    readonly property string plainTitle: window ? plain(window.titleText.text) : ""
    readonly property string plainBody: window ? plain(window.bodyText.text) : ""

    element: window ? window.element : null
    width: Math.min(parent.width - 48, 360)
    height: content.implicitHeight + 48
    anchors.centerIn: parent
    Accessible.role: Accessible.Dialog
    Accessible.name: plainTitle
    Accessible.description: plainBody

    // What a screen reader says: the text without its markup (the HTML escapes the text, so every tag left
    // in it is markup).
    function plain(markup: string): string {
        return RichText.toHtml(markup, 16).replace(/<br\s*\/?>/g, "\n").replace(/<[^>]*>/g, "")
            .replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, "\"").replace(/&#39;/g, "'")
            .replace(/&amp;/g, "&");
    }

    // Where the focus goes when the dialog opens.
    function takeFocus() {
        (confirm.visible ? confirm : close).forceActiveFocus(Qt.TabFocusReason);
    }
    Keys.onEscapePressed: {
        if (close.visible) dialog.window.closeButton.click();
    }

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
            Accessible.role: Accessible.Heading
            Accessible.name: dialog.plainTitle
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
            Accessible.role: Accessible.StaticText
            Accessible.name: dialog.plainBody
            onLinkActivated: link => dialog.links.OnPointerClick(link)
            HoverHandler {
                enabled: parent.hoveredLink !== ""
                cursorShape: Qt.PointingHandCursor
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            PillButton {
                id: close
                visible: dialog.window !== null && dialog.window.closeButton.visible
                secondary: true
                text: qsTr("Close")
                KeyNavigation.tab: confirm
                KeyNavigation.backtab: confirm
                onClicked: dialog.window.closeButton.click()
            }
            PillButton {
                id: confirm
                visible: dialog.window !== null && dialog.window.confirmButton.visible
                text: dialog.window ? dialog.window.confirmButtonText.text : ""
                KeyNavigation.tab: close
                KeyNavigation.backtab: close
                onClicked: dialog.window.confirmButton.click()
            }
        }
    }
}
