pragma ComponentBehavior: Bound
import QtQuick
import Tunefox.App
import Tunefox.Engine
import Tunefox.Shell

// The core screen, drawn above the others: the load screen, the dimmer, the shell's windows and the dialog.
//
// The keyboard over the dimmer: what opens (the dialog, or a window; the shell opens one at a time) takes the
// focus, the focus cannot leave it while it is open (Tab goes round inside it), and when the last one closes
// the focus goes back to where it was before the first opened.
Item {
    id: root
    required property CoreScreen screen
    // Where the focus was when the dialog or a window took it.
    property Item returnFocus: null
    // Whether what is open holds the focus that returnFocus gets back.
    property bool holding: false
    anchors.fill: parent

    // Every screen draws in the player's theme from now on.
    Component.onCompleted: Theme.palette = root.screen.palette
    Component.onDestruction: Theme.palette = null

    function within(item: Item, ancestor: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor) return true;
        }
        return false;
    }
    // The dialog over any window; null when nothing is open.
    function topOverlay(): Item {
        if (dialog.visible) return dialog;
        for (let i = 0; i < frames.count; ++i) {
            const frame = frames.itemAt(i);
            if (frame && frame.visible) return frame;
        }
        return null;
    }
    function inOverlay(item: Item): bool {
        if (within(item, dialog)) return true;
        for (let i = 0; i < frames.count; ++i) {
            if (within(item, frames.itemAt(i))) return true;
        }
        return false;
    }
    function settleFocus() {
        const top = topOverlay();
        const current = root.Window.activeFocusItem;
        if (top) {
            if (current && within(current, top)) return;
            // The focus is outside what is open: on a control of the screens below (the one it had, or one a
            // screen gave itself meanwhile), which is where it goes back to; or on the scope that a control
            // just hidden left it on (the window the dialog put back), which is not.
            if (current && !within(root, current) && !(current instanceof Loader) && !inOverlay(current))
                returnFocus = current;
            holding = true;
            top.takeFocus();
            return;
        }
        // A hidden control keeps the focus it had (and would still take keys): it goes back below.
        if (!holding && !(current && inOverlay(current))) return;
        holding = false;
        const back = returnFocus;
        returnFocus = null;
        if (back && back.visible && back.enabled) {
            back.forceActiveFocus(Qt.TabFocusReason);
        } else if (loadScreen.visible) {
            loadScreen.forceActiveFocus();
        } else {
            // Nowhere to go back to (How to Play at start-up): the first control of the screens below.
            const first = firstControlBelow();
            if (first) first.forceActiveFocus(Qt.TabFocusReason);
        }
        const left = root.Window.activeFocusItem;
        if (left && inOverlay(left)) left.focus = false;
    }
    function firstControlBelow(): Item {
        const start = root.Window.contentItem;
        let item = start;
        for (let i = 0; item && i < 500; ++i) {
            item = item.nextItemInFocusChain(true);
            if (!item || item === start) return null;
            if (item.visible && item.enabled && !within(item, root)) return item;
        }
        return null;
    }
    // Once the bindings have settled after a change: a dialog that replaces a window shows and hides in
    // one go.
    Timer {
        id: settle
        interval: 0
        onTriggered: root.settleFocus()
    }
    Connections {
        target: root.Window
        function onActiveFocusItemChanged() {
            if (root.holding || root.topOverlay()) settle.restart();
        }
    }

    // The load screen covers everything until a screen has loaded.
    ElementItem {
        id: loadScreen
        element: root.screen.loadScreen.element
        anchors.fill: parent
        // Keys go nowhere while it covers the screens beneath.
        focus: visible
        Keys.onPressed: event => event.accepted = true
        Accessible.role: Accessible.StatusBar
        Accessible.name: root.screen.loadScreen.bar.activeInHierarchy
                         ? qsTr("Loading, %1").arg(root.screen.loadScreen.barText.text) : qsTr("Loading")
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.backgroundLight }
                GradientStop { position: 1.0; color: Theme.background }
            }
        }
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 64, 360)
            spacing: 20
            Text {
                width: parent.width
                text: "Tunefox"
                color: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: 44
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            // Three dots that take turns, so that a wait never looks frozen.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Repeater {
                    model: 3
                    Rectangle {
                        id: dot
                        required property int index
                        width: 10; height: 10; radius: 5
                        color: Theme.textDim
                        SequentialAnimation on opacity {
                            running: root.screen.loadScreen.element.activeInHierarchy
                            loops: Animation.Infinite
                            PauseAnimation { duration: dot.index * 200 }
                            NumberAnimation { from: 0.3; to: 1; duration: 300 }
                            NumberAnimation { from: 1; to: 0.3; duration: 300 }
                            PauseAnimation { duration: (2 - dot.index) * 200 }
                        }
                    }
                }
            }
            ElementItem {
                element: root.screen.loadScreen.bar
                width: parent.width
                height: 40
                Rectangle {
                    id: track
                    width: parent.width
                    height: 8
                    radius: 4
                    color: Theme.surface
                    Rectangle {
                        width: track.width * root.screen.loadScreen.barFill.fillAmount
                        height: parent.height
                        radius: parent.radius
                        color: Theme.accent
                    }
                }
                Text {
                    anchors.top: track.bottom
                    anchors.topMargin: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.screen.loadScreen.barText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("Loaded %1").arg(text)
                }
            }
        }
    }

    ElementItem {
        element: root.screen.dimmer
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: "#99000000"
        }
        // Swallows presses behind the open window.
        MouseArea { anchors.fill: parent }
    }

    // The shell's windows, each in its frame with its own contents.
    Repeater {
        id: frames
        model: root.screen.windows
        delegate: WindowFrame {
            required property ShellWindow object
            window: object
            onVisibleChanged: settle.restart()
        }
    }

    ModalDialog {
        id: dialog
        window: root.screen.modalWindow
        links: root.screen.dialogLinks
        onVisibleChanged: settle.restart()
    }
}
