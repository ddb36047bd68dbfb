/*
 * Owns the root elements of each screen and runs the screens' lives from loading to removal. Load
 * and Unload are routines that first wait a frame, so the set of loaded screens does not change
 * under the code that starts them. _loaded keeps load order, while _model keeps drawing order. A
 * sort-order floor decides which screens take input.
 */
#include "engine/scene.h"

#include "engine/errorboundary.h"
#include "engine/frameloop.h"
#include "engine/log.h"
#include "engine/runtime.h"

#include <algorithm>

namespace engine {

Scene::Scene(Runtime& runtime, const QString& name, QObject* parent)
    : QObject(parent), _runtime(&runtime), _name(name) {
    setObjectName(name);
}

Scene::~Scene() {
    // Roots are QObject children; tear them down in order before QObject frees them.
    const QList<Element*> roots = _roots;
    // The loop runs over a copy, so a RemoveRoot call during a delete cannot disturb it.
    for (Element* root : roots) delete root;
}

bool Scene::IsNew() const {
    return _builtOnFrame == _runtime->Loop().FrameCount();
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

SceneManager::SceneManager(Runtime& runtime)
    : _runtime(runtime), _persistent(new Scene(runtime, QStringLiteral("DontDestroyOnLoad"), this)) {}

SceneManager::~SceneManager() {
    _model.Clear();
    // Emptied before the deletes, so a lookup made during teardown finds no half-destroyed screen.
    const QList<Scene*> loaded = std::exchange(_loaded, {});
    for (Scene* scene : loaded) delete scene;
    delete std::exchange(_persistent, nullptr);
}

void SceneManager::Register(const QString& name, ScreenInfo info) {
    _screens.emplace(name, std::move(info));
}

// The name is taken by value because the body goes on a frame later, when a caller's string may be
// gone.
Routine<Scene*> SceneManager::Load(QString name) {
    co_await NextFrame();
    if (!_screens.contains(name)) {
        Log::Error(QStringLiteral("Screen '%1' is not registered").arg(name));
        co_return nullptr;
    }
    const ScreenInfo screen = _screens.value(name);
    auto* scene = new Scene(_runtime, name, this);
    scene->_source = screen.source;
    scene->_sortOrder = screen.sortOrder;
    scene->_builtOnFrame = _runtime.Loop().FrameCount();
    // Listed while it is built, so that its own objects are found (singletons) from their hooks.
    _loaded.append(scene);
    Behaviour* view = nullptr;
    const bool built = Guard("building screen", scene, [&] { view = screen.build(*scene); });
    // Only _loaded has changed so far, so taking the scene out of it undoes the whole load.
    if (!built) {
        _loaded.removeOne(scene);
        delete scene;
        co_return nullptr;
    }
    scene->_view = view;
    if (!_active) SetActive(scene);
    // Drawn in sort order; among equals, in load order.
    int row = 0;
    // With orders 0, 10 and 20 listed, a new 10 passes the first two and goes in at row 2.
    while (row < _model.Count() &&
           qobject_cast<Scene*>(_model.At(row))->GetSortOrder() <= scene->_sortOrder) {
        ++row;
    }
    _model.Insert(row, scene);
    emit loadedChanged();
    emit screenLoaded(scene);
    co_return scene;
}

Routine<> SceneManager::Unload(Scene* scene) {
    QPointer<Scene> target(scene);
    co_await NextFrame();
    // Another Unload may have deleted the scene during the wait; the pointer is then null and
    // nothing happens.
    if (!target || !_loaded.contains(target.data())) co_return;
    Remove(target.data());
}

void SceneManager::Remove(Scene* scene) {
    _loaded.removeOne(scene);
    // QML lets go of the screen before its objects go.
    _model.Remove(scene);
    // The longest-loaded remaining screen takes over, or none.
    if (_active == scene) SetActive(_loaded.isEmpty() ? nullptr : _loaded.first());
    emit loadedChanged();
    delete scene;
}

void SceneManager::BlockInputBelow(int sortOrder) {
    if (_inputFloor == sortOrder) return;
    _inputFloor = sortOrder;
    // A floor set on frame 100 applies from frame 101; until then all screens take input, even if
    // an earlier floor was in force.
    _inputFloorFrom = _runtime.Loop().FrameCount() + 1;
}

void SceneManager::UnblockInput() {
    _inputFloor.reset();
}

bool SceneManager::TakesInput(const Scene* scene) const {
    if (!_inputFloor || _runtime.Loop().FrameCount() < _inputFloorFrom) return true;
    // The floor itself is included: with 10, order 10 passes and 9 does not. A null scene is
    // refused.
    return scene && scene->GetSortOrder() >= *_inputFloor;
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
