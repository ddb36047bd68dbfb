#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class QQuickWindow;

namespace engine {

class FrameLoop;

// Drives a frame loop at the display's rate, never faster. While the loop needs frames it steps once a
// refresh; while it waits only for time it sleeps on a timer until the wait is due; otherwise it asks for
// nothing, and the app sleeps until input, a reply or a timer wakes it.
//
// Where the display holds the window's updates back to its refresh (vsync), each frame the window renders
// steps the loop once, before the scene is synchronised. Where nothing does (offscreen, a virtual X server,
// the software renderer) a window renders a new frame as soon as one is asked for, 5 ms later; there a timer
// at the screen's refresh rate steps the loop, and the window renders only what a step changed.
class FrameDriver : public QObject {
    Q_OBJECT

public:
    enum class Pacing {
        // The window's own updates, held back by the display.
        Window,
        // A timer at the screen's refresh rate.
        Timer,
    };
    // Refresh rate assumed when the screen does not say.
    static constexpr double DEFAULT_REFRESH_RATE = 60.0;
    // Window frames in a row closer than 3/4 of the display's interval that show the window is not held
    // back by the display after all.
    static constexpr int UNPACED_FRAMES = 6;

    explicit FrameDriver(FrameLoop& loop, QObject* parent = nullptr);
    ~FrameDriver() override;

    // Frames come from `window` from now on, paced as its platform allows (PacingFor) unless `pacing` says.
    void Attach(QQuickWindow* window, std::optional<Pacing> pacing = std::nullopt);
    // Frames the loop has been stepped by this driver.
    quint64 Frames() const { return _frames; }
    Pacing CurrentPacing() const { return _pacing; }
    // Seconds between two frames of the display the window is on.
    double FrameInterval() const;

    // Timer on platforms known to have no display to wait for; Window elsewhere, until its frames show that
    // nothing holds them back.
    static Pacing PacingFor(const QQuickWindow& window);

private:
    void OnWindowFrame();
    void OnTimer();
    void Step(qint64 now);
    void Schedule(qint64 now);
    void RequestStep(qint64 now);
    void StartTimer(qint64 at);
    void Wake();
    bool ShowsUnpacedFrames(qint64 now);
    qint64 IntervalNs() const;

    FrameLoop& _loop;
    QPointer<QQuickWindow> _window;
    Pacing _pacing = Pacing::Window;
    // Nanoseconds since the driver was made: the times below.
    QElapsedTimer _clock;
    qint64 _lastStep = 0;
    // Where the next step's frame time is measured from: the last step, or the end of an idle stretch.
    qint64 _measureFrom = 0;
    // When the last step was due (timer pacing); the next one is due a refresh later.
    qint64 _lastDue = 0;
    qint64 _timerDue = 0;
    qint64 _lastWindowFrame = -1;
    int _unpacedFrames = 0;
    QTimer _timer;
    // A step is asked for: the window's next frame, or the timer's next tick.
    bool _stepPending = false;
    // Timer pacing with the window not exposed: the window's next frame (when it is shown) steps the loop.
    bool _waitingForWindow = false;
    quint64 _frames = 0;
};

}  // namespace engine
