#pragma once
// The primary ads SDK's own event thread, where ad events go when the game has not asked for them on the
// main thread. The main thread waits while an event runs there, so the order of events stays fixed.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace rh::sdk {

class EventThread {
public:
    EventThread() = default;
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    // Runs fn on the event thread and returns when it has; an exception fn throws is thrown here. From the
    // event thread itself fn runs at once.
    void RunAndWait(const std::function<void()>& fn);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* job_ = nullptr;
    std::exception_ptr failure_;
    bool done_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace rh::sdk
