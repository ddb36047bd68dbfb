#pragma once

#include <QRectF>
#include <QSizeF>
#include <Qt>

#include <memory>

namespace platform {

// The screen as the layout fits itself to it, in screen pixels. Main thread only.
class DisplayMetrics {
public:
    virtual ~DisplayMetrics() = default;

    // A phone or tablet: turning it changes the orientation.
    virtual bool IsMobile() const = 0;
    virtual QSizeF ScreenSize() const = 0;
    virtual Qt::ScreenOrientation Orientation() const = 0;
    // The part not covered by notches and rounded corners; origin at the bottom left.
    virtual QRectF SafeArea() const = 0;
    // How much of the bottom of the screen the on-screen keyboard covers.
    virtual double KeyboardHeight() const = 0;
    // Fingers on the screen now.
    virtual int TouchCount() const = 0;
};

// The desktop's: the screen is the app's window, all of it safe; Qt's input method gives the keyboard, which
// covers nothing on a desktop.
std::unique_ptr<DisplayMetrics> CreateDisplayMetrics();

}  // namespace platform
