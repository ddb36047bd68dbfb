import QtQuick
import QtQuick.Controls

// The anchor of a measured start: a Qt Quick Controls window of the app's size with nothing in it.
ApplicationWindow {
    width: 420
    height: 860
    visible: true
    title: "Empty"
}
