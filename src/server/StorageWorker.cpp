/*
 * Runs posted jobs in the order they came, one at a time, on the thread the constructor starts.
 * Between jobs, while `background_` is set, it runs `Storage::upgradeStep` one step at a time and
 * clears the flag once a step reports nothing left. `post`, `close` and `run` share the queue and
 * both flags under `mutex_`.
 */
#include "server/StorageWorker.h"

namespace server {

StorageWorker::StorageWorker(std::unique_ptr<Storage> storage)
    : storage_(std::move(storage)), thread_([this] { run(); }) {}

StorageWorker::~StorageWorker() { close(); }

bool StorageWorker::post(std::function<void(Storage&)> job) {
    {
        std::lock_guard lock(mutex_);
        if (closing_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void StorageWorker::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    // The `joinable` check makes a second `close`, such as the destructor's after an explicit one,
    // skip the join.
    if (thread_.joinable()) thread_.join();
}

void StorageWorker::run() {
    for (;;) {
        std::function<void(Storage&)> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || background_ || !jobs_.empty(); });
            // Returns only when the queue is empty, so jobs queued before `close` still run, while
            // upgrade work left pending is not continued.
            if (jobs_.empty() && closing_) return;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (job) {
            job(*storage_);
        } else if (!storage_->upgradeStep()) {
            std::lock_guard lock(mutex_);
            background_ = false;
        }
    }
}

}  // namespace server
