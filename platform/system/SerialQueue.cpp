#include "platform/system/SerialQueue.h"
#include <pthread.h>

namespace tarvo {

namespace {
thread_local const std::string* currentLabel = nullptr;
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    state_->label = label_;
    worker_ = std::thread(&SerialQueue::run, state_);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (!worker_.joinable())
        return;
    // The last owner may let go inside one of the queue's own blocks: the thread then ends by
    // itself once that block returns (it holds the state it needs).
    if (isCurrent())
        worker_.detach();
    else
        worker_.join();
}

void SerialQueue::async(std::function<void()> block) {
    {
        std::lock_guard lock(state_->mutex);
        state_->blocks.push_back(std::move(block));
    }
    state_->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& block) {
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        block();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

std::string SerialQueue::currentQueueLabel() { return currentLabel ? *currentLabel : std::string(); }

void SerialQueue::run(std::shared_ptr<State> state) {
    // a thread's name is limited to 15 characters
    pthread_setname_np(pthread_self(), state->label.substr(0, 15).c_str());
    currentLabel = &state->label;
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
        if (state->blocks.empty())
            break; // stopping, and everything queued has run
        std::function<void()> block = std::move(state->blocks.front());
        state->blocks.pop_front();
        lock.unlock();
        block();
        block = nullptr;
        lock.lock();
    }
    currentLabel = nullptr;
}

} // namespace tarvo
