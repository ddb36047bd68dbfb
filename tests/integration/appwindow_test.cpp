#include "app/appshell.h"
#include "engine/runtime.h"
#include "qmlwarnings.h"
#include "shell/modalwindow.h"
#include "testdata.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tunefox_EnginePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_UiPlugin)

namespace {
QQuickItem* FindByText(QQuickItem* item, const QString& text) {
    if (item->property("text").toString() == text && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = FindByText(child, text)) return found;
    }
    return nullptr;
}
}  // namespace

class AppWindowTest : public ::testing::Test {
protected:
    testsupport::QmlWarnings warnings;
    engine::Runtime runtime;
    app::AppShell shell{runtime};
    QQmlApplicationEngine qml;
    QQuickWindow* window = nullptr;

    void SetUp() override {
        shell.Start();
        runtime.Loop().Step(1.0 / 60);
        ASSERT_TRUE(shell.IsCoreLoaded());

        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(qml.rootObjects().first());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
};

TEST_F(AppWindowTest, MainWindow_LoadsWithoutWarnings_OnTheCoreScreen) {
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
    EXPECT_NE(FindByText(window->contentItem(), QStringLiteral("Tunefox")), nullptr);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-core.png")));
}

TEST_F(AppWindowTest, ModalDialog_IsDrawnFromTheModel_AndItsButtonReachesIt) {
    shell::ModalDialogs dialogs(shell.GetModalWindow(), shell.Dimmer());
    int tries = 0;
    dialogs.Show(
        QStringLiteral("No Internet Connection"),
        QStringLiteral("Looks like there is an issue with your internet connection"), [&] { ++tries; }, false,
        QStringLiteral("Try Again"), 0);
    QTest::qWait(50);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-dialog.png")));

    QQuickItem* button = FindByText(window->contentItem(), QStringLiteral("Try Again"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(FindByText(window->contentItem(), QStringLiteral("Close")), nullptr);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(shell.GetModalWindow()->Priority(), -1);
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}
