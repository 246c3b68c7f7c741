#pragma once
// The storage thread: runs storage jobs one after the other, off the thread that relays
// moves, so a write never delays a move on the wire.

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
    /// Runs the jobs still queued, then stops.
    ~StorageWorker();
    StorageWorker(const StorageWorker&) = delete;
    StorageWorker& operator=(const StorageWorker&) = delete;

    /// Queues `job`; it runs on the storage thread.
    void post(std::function<void(Storage&)> job);

private:
    void run();
    std::unique_ptr<Storage> storage_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(Storage&)>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server
