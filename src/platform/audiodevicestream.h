#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QString>

#include <memory>

namespace platform {

// One stretch of playing on the audio device: raw samples in, what has been heard so far out. Main thread.
class DeviceStream {
public:
    virtual ~DeviceStream() = default;
    // Bytes that can be written now.
    virtual qint64 Writable() = 0;
    virtual qint64 Write(const char* data, qint64 bytes) = 0;
    // Microseconds of the written sound heard so far.
    virtual qint64 PlayedUs() = 0;
    // Why the device stopped playing; empty while it plays.
    virtual QString Failure() = 0;
};

// A stream on the sound server through a connection of its own, so that a server that went away and came
// back is found again; else through Qt's own output to `device`. Null, with `failure` set, when neither
// opens.
std::unique_ptr<DeviceStream> OpenDeviceStream(const QAudioDevice& device, const QAudioFormat& format,
                                               qint64 bufferUs, QString& failure);

}  // namespace platform
