import QtQuick
import QtQuick.Controls
import Tunefox.App
import Tunefox.Engine

ApplicationWindow {
    id: window
    required property AppShell shell

    width: 420
    height: 860
    visible: true
    title: "Tunefox"
    color: Theme.background

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.backgroundLight }
            GradientStop { position: 1.0; color: Theme.background }
        }
    }

    // One item per loaded screen, made when the screen manager loads it and dropped when it unloads.
    Repeater {
        model: window.shell.screens
        delegate: Loader {
            required property Scene object
            anchors.fill: parent
            z: object.sortOrder
            Component.onCompleted: setSource(object.source, { screen: object.view })
        }
    }
}
