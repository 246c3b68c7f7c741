#pragma once
// The storage thread: runs storage jobs one after the other, off the thread that relays
// moves, so a write never delays a move on the wire. While no job waits it does the storage's
// background work (an upgrade of old data), one bounded step at a time.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "server/Storage.h"

namespace server {

/// Runs jobs against a Storage on a thread of its own, in the order they were posted.
class StorageWorker {
public:
    explicit StorageWorker(std::unique_ptr<Storage> storage);
    /// Closes the worker (see close()).
    ~StorageWorker();
    StorageWorker(const StorageWorker&) = delete;
    StorageWorker& operator=(const StorageWorker&) = delete;

    /// Queues `job`; it runs on the storage thread. False, and the job is dropped unrun, once
    /// the worker is closing.
    bool post(std::function<void(Storage&)> job);
    /// Refuses further jobs, runs every job already queued, leaves the background work where
    /// it is (Storage::upgradeStep resumes it at the next start) and ends the thread. Safe to
    /// call twice.
    void close();

private:
    void run();
    std::unique_ptr<Storage> storage_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(Storage&)>> jobs_;
    bool closing_ = false;
    bool background_ = true;  // the storage may have upgrade work left
    std::thread thread_;
};

}  // namespace server
