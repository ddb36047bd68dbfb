/*
 * Answers the layout's questions about the screen from Qt's live GUI state: size and safe area
 * come from one window, the orientation from the primary screen, the keyboard height from the
 * input method. Nothing is cached, so a resize shows in the next call.
 */
#include "platform/displaymetrics.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>
#include <QWindow>

namespace platform {
namespace {

class DesktopDisplayMetrics final : public DisplayMetrics {
public:
    bool IsMobile() const override { return false; }
    QSizeF ScreenSize() const override {
        const QWindow* window = Window();
        return window ? QSizeF(window->size()) : QSizeF();
    }
    Qt::ScreenOrientation Orientation() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->orientation() : Qt::LandscapeOrientation;
    }
    QRectF SafeArea() const override { return {QPointF(0, 0), ScreenSize()}; }
    double KeyboardHeight() const override {
        const QInputMethod* input = QGuiApplication::inputMethod();
        return input && input->isVisible() ? input->keyboardRectangle().height() : 0.0;
    }
    int TouchCount() const override { return 0; }

private:
    // The focused window wins; without one, the first visible top-level window. Null when there is
    // neither, which ScreenSize turns into Qt's invalid size, -1 by -1.
    static QWindow* Window() {
        if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows)
            if (window->isVisible()) return window;
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<DisplayMetrics> CreateDisplayMetrics() {
    return std::make_unique<DesktopDisplayMetrics>();
}

}  // namespace platform
