#include "server/StorageWorker.h"

namespace server {

StorageWorker::StorageWorker(std::unique_ptr<Storage> storage)
    : storage_(std::move(storage)), thread_([this] { run(); }) {}

StorageWorker::~StorageWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StorageWorker::post(std::function<void(Storage&)> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StorageWorker::run() {
    for (;;) {
        std::function<void(Storage&)> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(*storage_);
    }
}

}  // namespace server
