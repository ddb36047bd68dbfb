/*
 * Checks that engine elements and their UI components drive a QML scene, and that the scene sends
 * input and geometry back. The fixture builds a small element tree in C++, hands its components to
 * a QML view as initial properties, and waits for the window to be exposed. The tests then change
 * the model and read the result from item properties, from grabbed pixels or from the model's own
 * event and rectangle. A separate test without the fixture loads QML text into a fresh engine for
 * each import order, to check which module a type name resolves to.
 */
#include "engine/element.h"
#include "engine/runtime.h"
#include "engine/ui/components.h"
#include "qmlwarnings.h"
#include "testdata.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <memory>

// Refers to the statically linked QML plugin so that the linker keeps it; without the reference
// the engine module's import could fail to resolve. It has to stand at global scope.
Q_IMPORT_QML_PLUGIN(Tunefox_EnginePlugin)

using engine::Element;

// C++ holds the state, QML only draws it and forwards input.
class BindingTest : public ::testing::Test {
protected:
    // Member order matters. The scene takes the runtime and the elements take the scene, so these
    // are built in that order. The view comes last and is therefore destroyed first, while the
    // models its QML is bound to still exist.
    testsupport::QmlWarnings warnings;
    engine::Runtime runtime;
    engine::Scene scene{runtime, QStringLiteral("Binding")};
    Element* root = Element::CreateRoot(QStringLiteral("root"), &scene);
    engine::ui::Image* image =
        Element::Create(QStringLiteral("image"), root)->AddComponent<engine::ui::Image>();
    engine::ui::Label* label =
        Element::Create(QStringLiteral("label"), root)->AddComponent<engine::ui::Label>();
    engine::ui::Button* button =
        Element::Create(QStringLiteral("button"), root)->AddComponent<engine::ui::Button>();
    QQuickView view;

    void SetUp() override {
        image->SetColor(QColor(QStringLiteral("#3dd6ff")));
        label->SetText(QStringLiteral("Hello, Tunefox"));

        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Set before setSource, which creates the root object: initial properties given later
        // would not reach it.
        view.setInitialProperties({{QStringLiteral("image"), QVariant::fromValue(image)},
                                   {QStringLiteral("label"), QVariant::fromValue(label)},
                                   {QStringLiteral("button"), QVariant::fromValue(button)}});
        view.setSource(QUrl::fromLocalFile(QStringLiteral(TUNEFOX_BINDING_QML)));
        view.show();
        // Grabs and simulated clicks need a window that is really shown. A fatal failure here or
        // on the status check keeps the test body from running, so Item() never meets a missing
        // root object.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.status(), QQuickView::Ready) << warnings.Text();
        EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
    }

    // Searches recursively by objectName below the root object, which is itself not considered;
    // gives null when nothing matches.
    QQuickItem* Item(const char* name) {
        return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    // The scale the element item applies (about its pivot, the centre).
    float ImageScale() {
        // Divides the width of the mapped bounding box by the unscaled width, so it holds only
        // while the item is not rotated: a square turned by 45 degrees would read about 1.41 at
        // scale 1.
        QQuickItem* item = Item("image");
        const QRectF mapped = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return static_cast<float>(mapped.width() / item->width());
    }

    QImage Grab(const QString& artifact) {
        QImage frame = view.grabWindow();
        frame.save(testsupport::ArtifactPath(artifact));
        return frame;
    }
};

TEST_F(BindingTest, RenderedScene_ShowsTheModelsValues_AndFollowsTheirChanges) {
    QImage frame = Grab(QStringLiteral("binding-initial.png"));
    EXPECT_EQ(Item("label")->property("text").toString(), QStringLiteral("Hello, Tunefox"));
    EXPECT_EQ(frame.pixelColor(80, 100), QColor(QStringLiteral("#3dd6ff")));

    label->SetText(QStringLiteral("Changed"));
    image->SetColor(Qt::red);
    frame = Grab(QStringLiteral("binding-changed.png"));
    EXPECT_EQ(Item("label")->property("text").toString(), QStringLiteral("Changed"));
    EXPECT_EQ(frame.pixelColor(80, 100), QColor(Qt::red));

    // An inactive element is no longer drawn, so the same pixel falls back to the background
    // colour.
    image->GetElement()->SetActive(false);
    frame = Grab(QStringLiteral("binding-hidden.png"));
    EXPECT_EQ(frame.pixelColor(80, 100), QColor(QStringLiteral("#15121f")));
}

TEST_F(BindingTest, ClickOnTheRenderedButton_RaisesTheModelsClickEvent) {
    int clicks = 0;
    auto subscription = button->OnClicked.Subscribe([&] { ++clicks; });
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(215, 120));
    EXPECT_EQ(clicks, 1);

    button->SetInteractable(false);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(215, 120));
    EXPECT_EQ(clicks, 1);
    // A press beside the button reaches nothing.
    button->SetInteractable(true);
    // The button is interactable again here, so an unchanged count is due to the position and not
    // to the disabled state checked above.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(300, 180));
    EXPECT_EQ(clicks, 1);
}

// The element item draws alpha, position and rotation from the model and reports where it ended up.
TEST_F(BindingTest, ElementItem_DrawsTheElementsValues_AndReportsItsScreenRect) {
    Element* element = image->GetElement();
    // The rectangle is reported back by the item rather than computed by this test, so the event
    // loop gets a moment to run before it is read.
    QTest::qWait(20);
    EXPECT_EQ(element->GetScreenRect(), QRectF(40, 60, 80, 80));

    element->SetAlpha(0.5);
    element->SetAnchoredPosition(QPointF(100, 20));  // right and up
    element->SetRotation(90);
    QQuickItem* item = Item("image");
    EXPECT_DOUBLE_EQ(item->opacity(), 0.5);
    const QRectF mapped = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The model's y axis points up and the screen's down: x is 40 + 100 = 140 and y is 60 - 20 =
    // 40. A quarter turn about the centre leaves the bounding box of a square unchanged. The
    // centre is then (140 + 40, 40 + 40) = (180, 80), the pixel sampled below.
    EXPECT_NEAR(mapped.x(), 140, 1e-6);
    EXPECT_NEAR(mapped.y(), 40, 1e-6);
    const QImage frame = Grab(QStringLiteral("binding-moved.png"));
    // Half of the image's blue over the background's.
    EXPECT_NEAR(frame.pixelColor(180, 80).blue(), 0.5 * 0xff + 0.5 * 0x1f, 1.0);
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

TEST_F(BindingTest, TweenOnTheModelsScale_ChangesTheRenderedItem) {
    // (20, 100) lies outside the 80 px square at scale 1 and inside it at scale 1.5.
    EXPECT_EQ(Grab(QStringLiteral("binding-before-tween.png")).pixelColor(20, 100),
              QColor(QStringLiteral("#15121f")));
    image->GetElement()->TweenScale(QVector3D(1.5f, 1.5f, 1.0f), 0.5,
                                    {.easing = QEasingCurve(QEasingCurve::Linear)});
    // Time advances by hand, so the values are exact: 0.25 s of a linear 0.5 s tween is halfway, 1
    // + 0.5 * 0.5 = 1.25. At 1.5 the square is 120 px wide around x = 80 and starts at x = 20,
    // where it started at 40 before.
    runtime.Loop().Step(0.25);
    EXPECT_FLOAT_EQ(ImageScale(), 1.25f);
    runtime.Loop().Step(0.25);
    EXPECT_FLOAT_EQ(ImageScale(), 1.5f);
    EXPECT_EQ(Grab(QStringLiteral("binding-after-tween.png")).pixelColor(20, 100),
              QColor(QStringLiteral("#3dd6ff")));
}

// Qt's Image, Button, Label, Slider and Component stay Qt's beside the engine's types, whichever module is
// imported last.
TEST(EngineTypeNames, QtsOwnTypes_KeepTheirNames_InEitherImportOrder) {
    // QML lets a later import win a name clash, so a clash could stay hidden in one order and show
    // up in the other.
    const char* const imports[] = {"import Tunefox.Engine\nimport QtQuick\nimport QtQuick.Controls\n",
                                   "import QtQuick\nimport QtQuick.Controls\nimport Tunefox.Engine\n"};
    // The UiButton property proves that the engine module is really imported, and the completed
    // flag that Component still offers Qt's attached signal. The four children are declared in the
    // order of qtTypes, which is compared by index.
    const QByteArray body =
        "Item { property UiButton model: null; property bool completed: false\n"
        "       Component.onCompleted: completed = true\n"
        "       Image {} Button {} Label {} Slider {} }\n";
    const char* const qtTypes[] = {"QQuickImage", "QQuickButton", "QQuickLabel", "QQuickSlider"};
    for (const char* order : imports) {
        SCOPED_TRACE(order);
        testsupport::QmlWarnings warnings;
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData(QByteArray(order) + body, QUrl(QStringLiteral("file:///names.qml")));
        std::unique_ptr<QObject> object(component.create());
        ASSERT_NE(object, nullptr) << component.errorString().toStdString();
        EXPECT_TRUE(object->property("completed").toBool());
        const QList<QQuickItem*> children = qobject_cast<QQuickItem*>(object.get())->childItems();
        ASSERT_EQ(children.size(), 4);
        // inherits() compares class names along the base classes, so a control that a style
        // derives from Qt's type still matches, and Qt's private headers are not needed.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(children[i]->inherits(qtTypes[i])) << qtTypes[i];
        EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
    }
}
