#include "app/appshell.h"

#include "app/screens.h"

namespace app {
namespace {
AppShell*& Instance() {
    static AppShell* instance = nullptr;
    return instance;
}
}  // namespace

AppShell::AppShell(engine::Runtime& runtime, QObject* parent) : QObject(parent), _runtime(runtime) {
    Instance() = this;
    connect(&runtime.Scenes(), &engine::SceneManager::loadedChanged, this, [this] {
        _core = _runtime.Scenes().FindLoaded(QString::fromLatin1(CORE_SCENE));
        emit screensChanged();
    });
    _ticker.setTimerType(Qt::PreciseTimer);
    _ticker.setInterval(1000 / 60);
    connect(&_ticker, &QTimer::timeout, this, &AppShell::Tick);
}

AppShell::~AppShell() {
    if (Instance() == this) Instance() = nullptr;
}

AppShell* AppShell::create(QQmlEngine*, QJSEngine*) {
    AppShell* shell = Instance();
    // The app owns it, not the QML engine.
    if (shell) QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
    return shell;
}

void AppShell::Start() {
    RegisterScreens(_runtime.Scenes());
    _runtime.Loop().Start(_runtime.Scenes().Load(QString::fromLatin1(CORE_SCENE)));
    _clock.start();
    _ticker.start();
}

void AppShell::Tick() {
    const double dt = static_cast<double>(_clock.restart()) / 1000.0;
    _runtime.Loop().Step(dt);
}

engine::Element* AppShell::Find(const QString& path) const {
    if (!_core) return nullptr;
    const QStringList names = path.split(QLatin1Char('/'));
    engine::Element* element = _core->FindRoot(names.first());
    for (qsizetype i = 1; element && i < names.size(); ++i) element = element->FindChild(names[i]);
    return element;
}

engine::ui::Label* AppShell::Title() const {
    return FindComponent<engine::ui::Label>(QStringLiteral("CoreCanvas/Title"));
}

engine::ui::Label* AppShell::Tagline() const {
    return FindComponent<engine::ui::Label>(QStringLiteral("CoreCanvas/Tagline"));
}

engine::Element* AppShell::Dimmer() const {
    return Find(QStringLiteral("CoreCanvas/Dimmer"));
}

shell::ModalWindow* AppShell::GetModalWindow() const {
    return FindComponent<shell::ModalWindow>(QStringLiteral("CoreCanvas/ModalWindow"));
}

}  // namespace app
