#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace Saves {

// One thread of its own that runs writes one after another, in the order given. A write given while another
// runs waits, and a newer one replaces it: only the latest content of a file is worth writing. The thread is
// started by the first write and ended by the destructor, which lets the writes given finish first.
class BackgroundWriter {
public:
    // Called on the writer's thread with what a write threw.
    using Failed = std::function<void(std::exception_ptr error)>;

    explicit BackgroundWriter(Failed failed);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // `write` runs on the writer's thread; it replaces a write that has not started.
    void Submit(std::function<void()> write);
    // Returns once no write runs or waits.
    void Wait();
    // Whether the last write that ran failed (and none waits): what it should have written is not on disk.
    bool LastFailed();

private:
    void Run();

    Failed _failed;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::function<void()> _waiting;
    bool _running = false;
    bool _lastFailed = false;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace Saves
