/*
 * Plays raw samples through one of two backends behind the same interface: a PulseAudio connection
 * with an event loop thread of its own, or a QAudioSink. OpenDeviceStream tries the first and
 * turns to the second only when the first reports an error. The PulseAudio objects are shared with
 * the loop's thread, so calls on them are made under the loop's lock, and Open must have succeeded
 * before the other methods are used. From then on a caller asks how much fits, writes up to that,
 * and reads back the played time and the failure text.
 */
#include "platform/audiodevicestream.h"

#include <QAudioSink>
#include <QCoreApplication>

#include <pulse/pulseaudio.h>

namespace platform {
namespace {

// The sound server, spoken to directly. Qt's output keeps one connection for the process and gives it up
// for good when the server goes: every device stream after that fails, even once the server is back.
class PulseStream final : public DeviceStream {
public:
    // Also cleans up after an Open that gave up halfway: what it never reached is still null. The
    // lock has to be released before the stop, which waits for the loop's thread to end, and that
    // thread may need the lock to get there.
    ~PulseStream() override {
        if (!_loop) return;
        pa_threaded_mainloop_lock(_loop);
        if (_stream) {
            pa_stream_disconnect(_stream);
            pa_stream_unref(_stream);
        }
        if (_context) {
            pa_context_disconnect(_context);
            pa_context_unref(_context);
        }
        pa_threaded_mainloop_unlock(_loop);
        pa_threaded_mainloop_stop(_loop);
        pa_threaded_mainloop_free(_loop);
    }

    // Empty on success.
    QString Open(const QAudioFormat& format, qint64 bufferUs) {
        pa_sample_spec layout{};
        switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                layout.format = PA_SAMPLE_U8;
                break;
            case QAudioFormat::Int16:
                layout.format = PA_SAMPLE_S16NE;
                break;
            case QAudioFormat::Int32:
                layout.format = PA_SAMPLE_S32NE;
                break;
            case QAudioFormat::Float:
                layout.format = PA_SAMPLE_FLOAT32NE;
                break;
            default:
                return QStringLiteral("no such sample format");
        }
        layout.rate = static_cast<uint32_t>(format.sampleRate());
        layout.channels = static_cast<uint8_t>(format.channelCount());
        if (!pa_sample_spec_valid(&layout)) return QStringLiteral("no such sample format");

        _loop = pa_threaded_mainloop_new();
        if (!_loop || pa_threaded_mainloop_start(_loop) < 0) return QStringLiteral("no event loop");
        // Held until Open returns, so no callback runs between two steps here; only the waits
        // below let go of it for a while.
        pa_threaded_mainloop_lock(_loop);
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        _context = pa_context_new(pa_threaded_mainloop_get_api(_loop),
                                  name.isEmpty() ? "Tunefox" : name.constData());
        pa_context_set_state_callback(_context, &PulseStream::Signal, _loop);
        // Without autospawn, a missing server makes this fail instead of starting one, and the
        // caller can go on to Qt's output.
        if (pa_context_connect(_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return Unlocked(ContextError());
        // The state is read before each wait, so a change that has already happened is not waited
        // for. Waiting releases the lock, Signal wakes it on a state change, and the steps between
        // connecting and ready just go round again.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(_context);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) return Unlocked(ContextError());
            pa_threaded_mainloop_wait(_loop);
        }
        _stream = pa_stream_new(_context, "Preview", &layout, nullptr);
        if (!_stream) return Unlocked(ContextError());
        pa_stream_set_state_callback(_stream, &PulseStream::Signal, _loop);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        // The buffer length in bytes: 500000 us of 44100 Hz stereo Int16 is 22050 frames of 4
        // bytes, so 88200. The fields set to -1 are left to the server.
        attributes.tlength =
            static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(bufferUs), &layout));
        // Playing starts with the first write, which fills the buffer at once.
        attributes.prebuf = 0;
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(-1);
        // The first two keep the played time moving between the server's timing reports; the last
        // makes the requested length cover the device's latency too.
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
            return Unlocked(ContextError());
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(_stream);
            if (state == PA_STREAM_READY) break;
            if (!PA_STREAM_IS_GOOD(state)) return Unlocked(ContextError());
            pa_threaded_mainloop_wait(_loop);
        }
        pa_threaded_mainloop_unlock(_loop);
        return {};
    }

    qint64 Writable() override {
        const Lock lock(_loop);
        // The largest size_t is the library's error value; reported as no room, it keeps a caller
        // from writing.
        const size_t bytes = pa_stream_writable_size(_stream);
        return bytes == static_cast<size_t>(-1) ? 0 : static_cast<qint64>(bytes);
    }

    qint64 Write(const char* data, qint64 bytes) override {
        const Lock lock(_loop);
        // With no free callback the library copies the samples, so the caller keeps its buffer.
        // The result is all of the bytes or none.
        if (pa_stream_write(_stream, data, static_cast<size_t>(bytes), nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return 0;
        return bytes;
    }

    qint64 PlayedUs() override {
        const Lock lock(_loop);
        pa_usec_t time = 0;
        // No timing yet: nothing heard yet.
        if (pa_stream_get_time(_stream, &time) < 0) return 0;
        return static_cast<qint64>(time);
    }

    QString Failure() override {
        const Lock lock(_loop);
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(_context)) &&
            PA_STREAM_IS_GOOD(pa_stream_get_state(_stream)))
            return {};
        return ContextError();
    }

private:
    // Holds the loop's lock for one scope, early returns included. Signal must not take it:
    // callbacks already run with it held.
    class Lock {
    public:
        explicit Lock(pa_threaded_mainloop* loop) : _held(loop) { pa_threaded_mainloop_lock(_held); }
        ~Lock() { pa_threaded_mainloop_unlock(_held); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* _held;
    };

    static void Signal(pa_context*, void* loop) {
        // The 0 means the callback does not wait for the woken thread to respond.
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void Signal(pa_stream*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }

    QString ContextError() const {
        return QString::fromUtf8(pa_strerror(_context ? pa_context_errno(_context) : PA_ERR_UNKNOWN));
    }
    // The error text is an argument, so it is read from the context before the lock is released.
    QString Unlocked(const QString& failure) {
        pa_threaded_mainloop_unlock(_loop);
        return failure;
    }

    pa_threaded_mainloop* _loop = nullptr;
    pa_context* _context = nullptr;
    pa_stream* _stream = nullptr;
};

// Qt's own output, for a machine whose sound goes another way than a sound server.
class QtStream final : public DeviceStream {
public:
    QtStream(const QAudioDevice& device, const QAudioFormat& format, qint64 bufferUs)
        : _sink(device, format) {
        // Set before the start, since a running sink does not take a new size.
        _sink.setBufferSize(format.bytesForDuration(bufferUs));
        _input = _sink.start();
    }
    ~QtStream() override { _sink.stop(); }

    // A stopped sink has let go of its stream, which its queries would assert on.
    qint64 Writable() override { return Failure().isEmpty() ? _sink.bytesFree() : 0; }
    qint64 Write(const char* data, qint64 bytes) override {
        return Failure().isEmpty() ? std::max<qint64>(0, _input->write(data, bytes)) : 0;
    }
    qint64 PlayedUs() override {
        // Keeps the last time read while the sink ran, so the position does not drop back after a
        // failure.
        if (Failure().isEmpty()) _played = _sink.processedUSecs();
        return _played;
    }
    QString Failure() override {
        if (_input && _sink.error() == QAudio::NoError && _sink.state() != QAudio::StoppedState) return {};
        return QStringLiteral("the output stopped with error %1").arg(_sink.error());
    }

private:
    QAudioSink _sink;
    QIODevice* _input = nullptr;
    qint64 _played = 0;
};

}  // namespace

std::unique_ptr<DeviceStream> OpenDeviceStream(const QAudioDevice& device, const QAudioFormat& format,
                                               qint64 bufferUs, QString& failure) {
    auto pulse = std::make_unique<PulseStream>();
    failure = pulse->Open(format, bufferUs);
    if (failure.isEmpty()) return pulse;
    // Closes whatever was opened on the server before Qt's output is tried.
    pulse.reset();
    // `failure` still holds the server's reason here.
    if (device.isNull()) return nullptr;
    auto qt = std::make_unique<QtStream>(device, format, bufferUs);
    const QString qtFailure = qt->Failure();
    if (qtFailure.isEmpty()) {
        failure.clear();
        return qt;
    }
    failure = QStringLiteral("%1; %2").arg(failure, qtFailure);
    return nullptr;
}

}  // namespace platform
