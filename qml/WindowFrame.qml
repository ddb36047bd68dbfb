import QtQuick
import Tunefox.Engine
import Tunefox.Shell

// One of the shell's windows: a panel over the dimmer with its title, its contents (the window's own QML
// file, given the window's root behaviour as `view`) and the button that closes it. Open, it has the
// keyboard's focus (CoreScreen.qml gives it): Escape closes it as its button does, Tab and Backtab go round
// its controls.
ElementItem {
    id: frame
    required property ShellWindow window

    element: window.element
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 380)
    height: Math.min(column.implicitHeight + 48, parent.height - 48)
    Accessible.role: Accessible.Dialog
    Accessible.name: window.title

    // Where the focus goes when the window opens: the control its contents name, else the frame's button.
    function takeFocus() {
        const first = frame.contentsItem?.firstFocus ?? null;
        (first && first.visible ? first : close).forceActiveFocus(Qt.TabFocusReason);
    }
    readonly property WindowContents contentsItem: contents.item as WindowContents
    Keys.onEscapePressed: frame.window.closeButton.click()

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
            id: heading
            width: parent.width
            text: frame.window.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Loader {
            id: contents
            width: parent.width
            active: frame.window.hasContents
            Component.onCompleted: {
                if (active) setSource(frame.window.source, { view: frame.window.view, frameButton: close });
            }
        }
        Binding {
            target: frame.contentsItem
            when: frame.contentsItem !== null
            property: "availableHeight"
            value: frame.parent.height - 48 - column.anchors.margins * 2 - heading.height - close.height
                   - column.spacing * 2
        }
        PillButton {
            id: close
            anchors.horizontalCenter: parent.horizontalCenter
            secondary: !frame.window.hasContents || (frame.contentsItem?.quietFrameButton ?? false)
            text: frame.window.closeCaption
            // Round the window's controls; alone, Tab stays on it (the core screen keeps the focus in what is
            // open).
            KeyNavigation.tab: frame.contentsItem?.firstControl ?? close
            KeyNavigation.backtab: frame.contentsItem?.lastControl ?? close
            onClicked: frame.window.closeButton.click()
        }
    }
}
