#include "app/screens.h"

#include "app/corescreen.h"
#include "engine/element.h"
#include "engine/ui/components.h"
#include "shell/modalwindow.h"

using engine::Element;
using engine::ui::Button;
using engine::ui::Label;

namespace app {
namespace {

// Above the menu and the game: the load screen, the dimmer and the dialog cover them.
constexpr int CORE_SORT_ORDER = 100;

engine::Behaviour* BuildCore(engine::Scene& scene) {
    Element* canvas = Element::CreateRoot(QStringLiteral("CoreCanvas"), &scene);
    CoreScreen::Layout layout;
    layout.title = Element::Create(QStringLiteral("Title"), canvas)->AddComponent<Label>();
    layout.title->SetText(QStringLiteral("Tunefox"));
    layout.tagline = Element::Create(QStringLiteral("Tagline"), canvas)->AddComponent<Label>();
    layout.tagline->SetText(QStringLiteral("One track a day from every playlist. Name it in six guesses."));

    layout.dimmer = Element::Create(QStringLiteral("Dimmer"), canvas);
    layout.dimmer->SetActive(false);

    Element* dialog = Element::Create(QStringLiteral("ModalWindow"), canvas);
    shell::ModalWindow::Layout window;
    window.titleText = Element::Create(QStringLiteral("Title"), dialog)->AddComponent<Label>();
    window.bodyText = Element::Create(QStringLiteral("Body"), dialog)->AddComponent<Label>();
    window.confirmButton = Element::Create(QStringLiteral("ConfirmButton"), dialog)->AddComponent<Button>();
    window.confirmButtonText =
        Element::Create(QStringLiteral("Text"), window.confirmButton->GetElement())->AddComponent<Label>();
    window.closeButton = Element::Create(QStringLiteral("CloseButton"), dialog)->AddComponent<Button>();
    layout.modalWindow = dialog->AddComponent<shell::ModalWindow>(window);
    dialog->SetActive(false);

    return canvas->AddComponent<CoreScreen>(layout);
}

}  // namespace

void RegisterScreens(engine::SceneManager& scenes) {
    scenes.Register(
        QString::fromLatin1(CORE_SCENE),
        {BuildCore, QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/CoreScreen.qml")), CORE_SORT_ORDER});
}

}  // namespace app
