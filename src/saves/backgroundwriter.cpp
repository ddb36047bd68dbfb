/*
 * Hands writes from callers to one worker thread through a single slot, guarded by a mutex
 * together with the state flags. One condition variable signals both new work and finished work.
 * Writes and the failure callback run with the mutex released, so Submit need not wait for the
 * disk.
 */
#include "saves/backgroundwriter.h"

#include <utility>

namespace Saves {

BackgroundWriter::BackgroundWriter(Failed failed) : _failed(std::move(failed)) {}

BackgroundWriter::~BackgroundWriter() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
}

void BackgroundWriter::Submit(std::function<void()> write) {
    {
        const std::lock_guard lock(_mutex);
        _waiting = std::move(write);
        // Checked under the lock, so concurrent first calls start only one thread.
        if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
    }
    _changed.notify_all();
}

void BackgroundWriter::Wait() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return !_running && !_waiting; });
}

bool BackgroundWriter::LastFailed() {
    const std::lock_guard lock(_mutex);
    return _lastFailed && !_waiting;
}

void BackgroundWriter::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        // A write given before the destructor still runs: stopping waits for it.
        _changed.wait(lock, [this] { return _waiting || _stopping; });
        if (!_waiting) return;
        std::function<void()> write = std::exchange(_waiting, nullptr);
        // Set before unlocking; otherwise Wait would see an empty slot and return mid-write.
        _running = true;
        lock.unlock();
        std::exception_ptr error;
        try {
            write();
        } catch (...) {
            error = std::current_exception();
        }
        // The write's captures go here, off the caller's thread, before the next one is taken.
        write = nullptr;
        // Still counted as running, so the callback must not call Wait.
        if (error && _failed) _failed(error);
        lock.lock();
        _running = false;
        _lastFailed = error != nullptr;
        _changed.notify_all();
    }
}

}  // namespace Saves
