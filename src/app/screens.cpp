#include "app/screens.h"

#include "engine/element.h"
#include "engine/ui/components.h"
#include "shell/modalwindow.h"

using engine::Element;
using engine::ui::Button;
using engine::ui::Label;

namespace app {
namespace {

void BuildCore(engine::Scene& scene) {
    Element* canvas = Element::CreateRoot(QStringLiteral("CoreCanvas"), &scene);
    Element::Create(QStringLiteral("Title"), canvas)
        ->AddComponent<Label>()
        ->SetText(QStringLiteral("Tunefox"));
    Element::Create(QStringLiteral("Tagline"), canvas)
        ->AddComponent<Label>()
        ->SetText(QStringLiteral("One track a day from every playlist. Name it in six guesses."));

    Element* dimmer = Element::Create(QStringLiteral("Dimmer"), canvas);
    dimmer->SetActive(false);

    Element* dialog = Element::Create(QStringLiteral("ModalWindow"), canvas);
    shell::ModalWindow::Layout layout;
    layout.titleText = Element::Create(QStringLiteral("Title"), dialog)->AddComponent<Label>();
    layout.bodyText = Element::Create(QStringLiteral("Body"), dialog)->AddComponent<Label>();
    layout.confirmButton = Element::Create(QStringLiteral("ConfirmButton"), dialog)->AddComponent<Button>();
    layout.confirmButtonText =
        Element::Create(QStringLiteral("Text"), layout.confirmButton->GetElement())->AddComponent<Label>();
    layout.closeButton = Element::Create(QStringLiteral("CloseButton"), dialog)->AddComponent<Button>();
    dialog->AddComponent<shell::ModalWindow>(layout);
    dialog->SetActive(false);
}

}  // namespace

void RegisterScreens(engine::SceneManager& scenes) {
    scenes.Register(QString::fromLatin1(CORE_SCENE), BuildCore);
}

}  // namespace app
