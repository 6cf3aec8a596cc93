/*
 * Runs one piece of work at a time: starting first waits for the previous run, stopping raises the
 * flag and then waits.
 */
#include "app/RenameWorker.h"

void RenameWorker::start(std::function<void(const std::atomic_bool &cancel)> work) {
    join();
    cancel_ = false;
    thread_.reset(QThread::create([this, work = std::move(work)] { work(cancel_); }));
    thread_->start();
}

void RenameWorker::join() {
    if (!thread_)
        return;
    thread_->wait();
    thread_.reset();
}

void RenameWorker::stop() {
    cancel_ = true;
    join();
}
