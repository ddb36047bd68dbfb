#include "shell/menumarkers.h"

#include "shell/gamemanager.h"

namespace shell {

void LoadingComplete::OnEnable() {
    if (GameManager* manager = GameManager::Instance()) manager->LoadingComplete();
}

void CanvasRegister::Start() {
    if (GameManager* manager = GameManager::Instance()) manager->RegisterMenuCanvas(GetElement());
}

}  // namespace shell
