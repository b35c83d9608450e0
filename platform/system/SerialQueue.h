#pragma once
// A serial queue: one worker thread that runs the blocks handed to it one after another, in the
// order they came. The thread carries the queue's label as its name (seen by debuggers and by
// `currentQueueLabel`).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tarvo {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Runs what is still queued, then ends the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // Queues `block`; returns at once.
    void async(std::function<void()> block);
    // Runs `block` on the queue and waits for it (and for everything queued before it). Called on
    // the queue's own thread it runs `block` at once.
    void sync(const std::function<void()>& block);
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

    // The label of the serial queue whose thread is running this call, or "" elsewhere.
    static std::string currentQueueLabel();

private:
    struct State {
        std::string label;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> blocks;
        bool stopping = false;
    };
    static void run(std::shared_ptr<State> state);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

} // namespace tarvo
