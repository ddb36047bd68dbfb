#pragma once

// The app's QML modules, linked statically into a test that loads the app's window: include it once, in
// the test's own file.
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tunefox_EnginePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ColourPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_GamePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_MenuPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_UiPlugin)
