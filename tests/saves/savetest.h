#pragma once

#include "engine/clock.h"
#include "platform/analyticsservice.h"
#include "saves/eventsender.h"
#include "saves/savehelper.h"
#include "scopedclock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <ostream>
#include <vector>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& text, std::ostream* os) {
    *os << text.toStdString();
}

// A temporary data folder, a pinned clock (Friday 2025-03-07, noon) and a recorder of the stores' events.
class SaveTest : public ::testing::Test {
protected:
    struct Event {
        QString name;
        platform::AnalyticsParameters parameters;
    };

    static constexpr int DAY = 20154;  // 2025-03-07

    SaveTest() { SetToday(QDate(2025, 3, 7)); }

    void SetToday(QDate date) {
        _clock.reset();
        _clock.emplace(date);
    }

    QString Path(const QString& fileName) const { return _dir.path() + fileName; }
    bool Exists(const QString& fileName) const { return QFile::exists(Path(fileName)); }

    QByteArray ReadFile(const QString& fileName) const {
        QFile file(Path(fileName));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return file.readAll();
    }

    void WriteFile(const QString& fileName, QByteArrayView content) const {
        QFile file(Path(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content.data(), content.size()), content.size());
    }

    // The names of the files in the data folder, temporary ones included.
    QStringList Files() const { return QDir(_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    Saves::EventSender Recorder() {
        return [this](const QString& name, const platform::AnalyticsParameters& parameters) {
            events.push_back({name, parameters});
        };
    }

    QTemporaryDir _dir;
    Saves::SaveHelper helper{_dir.path()};
    std::vector<Event> events;

private:
    std::optional<testsupport::ScopedClock> _clock;
};

// The real atomic writer on a disk with `room` bytes left for its writes: what does not fit goes to
// /dev/full, which refuses it as a full disk does.
class LittleRoomWriter : public Saves::AtomicFileWriter {
public:
    explicit LittleRoomWriter(qint64 room) : _room(room) {}

protected:
    qint64 WriteSome(int descriptor, const char* data, qint64 size) override {
        if (_room == 0) {
            const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            const qint64 written = AtomicFileWriter::WriteSome(full, data, size);
            const int error = errno;
            ::close(full);
            errno = error;
            return written;
        }
        const qint64 written = AtomicFileWriter::WriteSome(descriptor, data, std::min(size, _room));
        if (written > 0) _room -= written;
        return written;
    }

private:
    qint64 _room;
};

inline Saves::LocalDateTime Midnight(int year, int month, int day) {
    return Saves::LocalDateTime::Midnight(QDate(year, month, day));
}
