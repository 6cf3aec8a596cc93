#pragma once

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// The worker thread of one rename run, owned by the controller: never detached, asked to stop
// after its current file and joined when the controller goes.
class RenameWorker {
public:
    RenameWorker() = default;
    RenameWorker(const RenameWorker &) = delete;
    RenameWorker &operator=(const RenameWorker &) = delete;
    ~RenameWorker() { stop(); }

    // Runs `work` on a new thread; `cancel` turns true when the run should stop early.
    void start(std::function<void(const std::atomic_bool &cancel)> work);
    // From the start of a run until join().
    bool isRunning() const { return thread_ != nullptr; }
    // Waits for the thread to end (the run's last call to the main thread has been made).
    void join();
    void stop();

private:
    std::unique_ptr<QThread> thread_;
    std::atomic_bool cancel_{false};
};
