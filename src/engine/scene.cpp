#include "engine/scene.h"

#include "engine/log.h"

namespace engine {

Scene::Scene(const QString& name, QObject* parent) : QObject(parent), _name(name) {
    setObjectName(name);
}

Scene::~Scene() {
    // Roots are QObject children; tear them down in order before QObject frees them.
    const QList<Element*> roots = _roots;
    for (Element* root : roots) delete root;
}

Element* Scene::FindRoot(const QString& name) const {
    for (Element* root : _roots) {
        if (root->GetName() == name) return root;
    }
    return nullptr;
}

void Scene::AddRoot(Element* root) {
    _roots.append(root);
    emit rootsChanged();
}

void Scene::RemoveRoot(Element* root) {
    if (_roots.removeOne(root)) emit rootsChanged();
}

namespace {
SceneManager*& CurrentManager() {
    static SceneManager* current = nullptr;
    return current;
}
}  // namespace

SceneManager::SceneManager()
    : _persistent(new Scene(QStringLiteral("DontDestroyOnLoad"), this)), _previous(CurrentManager()) {
    CurrentManager() = this;
}

SceneManager::~SceneManager() {
    if (CurrentManager() == this) CurrentManager() = _previous;
    for (Scene* scene : std::as_const(_loaded)) delete scene;
    _loaded.clear();
    delete std::exchange(_persistent, nullptr);
}

SceneManager* SceneManager::Current() {
    return CurrentManager();
}

void SceneManager::Register(const QString& name, Builder builder) {
    _builders.insert(name, std::move(builder));
}

Routine SceneManager::Load(QString name) {
    co_await NextFrame();
    const auto builder = _builders.constFind(name);
    if (builder == _builders.constEnd()) {
        Log::Error(QStringLiteral("Screen '%1' is not registered").arg(name));
        co_return;
    }
    auto* scene = new Scene(name, this);
    _loaded.append(scene);
    if (!_active) SetActive(scene);
    (*builder)(*scene);
    emit loadedChanged();
    emit screenLoaded(scene);
}

Routine SceneManager::Unload(Scene* scene) {
    QPointer<Scene> target(scene);
    co_await NextFrame();
    if (!target || !_loaded.contains(target.data())) co_return;
    _loaded.removeOne(target.data());
    if (_active == target) SetActive(_loaded.isEmpty() ? nullptr : _loaded.first());
    emit loadedChanged();
    delete target.data();
}

Scene* SceneManager::FindLoaded(const QString& name) const {
    for (Scene* scene : _loaded) {
        if (scene->GetName() == name) return scene;
    }
    return nullptr;
}

void SceneManager::SetActive(Scene* scene) {
    if (_active == scene) return;
    _active = scene;
    emit activeChanged();
}

}  // namespace engine
