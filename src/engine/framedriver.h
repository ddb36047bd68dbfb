#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickWindow;

namespace engine {

class FrameLoop;

// Drives a frame loop from a window's own frames, so that it follows the display: each frame the window
// renders steps the loop once, before the scene is synchronised. While the loop needs frames it asks the
// window for the next one; while it waits only for time it sleeps on a timer; otherwise it asks for
// nothing, and the app sleeps until input, a reply or a timer wakes it.
class FrameDriver : public QObject {
    Q_OBJECT

public:
    explicit FrameDriver(FrameLoop& loop, QObject* parent = nullptr);
    ~FrameDriver() override;

    void Attach(QQuickWindow* window);
    // Frames the loop has been stepped by this driver.
    quint64 Frames() const { return _frames; }

private:
    void Tick();
    void Schedule();
    void Wake();

    FrameLoop& _loop;
    QPointer<QQuickWindow> _window;
    QElapsedTimer _sinceLastFrame;
    QTimer _sleep;
    bool _framePending = false;
    quint64 _frames = 0;
};

}  // namespace engine
