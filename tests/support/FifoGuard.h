#pragma once
// A FIFO put where the program reads a file, that cannot hang the test for good: past a
// deadline the guard opens it for writing and closes it again, which lets a reader stuck in
// open() or read() go on (it reads nothing). released() then tells the test the reader blocked.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class FifoGuard {
public:
    /// Makes the FIFO at `path` (ok() is false when it could not) and watches it.
    explicit FifoGuard(std::string path, std::chrono::milliseconds deadline = std::chrono::seconds(5))
        : path_(std::move(path)), ok_(::mkfifo(path_.c_str(), 0600) == 0) {
        if (ok_) thread_ = std::thread([this, deadline] { watch(deadline); });
    }
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool ok() const { return ok_; }
    /// True when a reader was still blocked on the FIFO at the deadline.
    bool released() const { return released_; }

private:
    void watch(std::chrono::milliseconds deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, deadline, [this] { return stop_; })) return;
        // Without a reader, a non-blocking open for writing fails at once (ENXIO).
        while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; })) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
            }
        }
    }

    std::string path_;
    bool ok_;
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace testsupport
