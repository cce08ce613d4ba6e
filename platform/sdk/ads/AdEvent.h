#pragma once
// An SDK event that takes several handlers, called in the order they were added. The SDK raises it; tests
// of the game may raise it too.
#include <functional>
#include <vector>

namespace rh::sdk {

template <typename... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    AdEvent& operator+=(Handler handler) {
        handlers_.push_back(std::move(handler));
        return *this;
    }
    std::size_t HandlerCount() const { return handlers_.size(); }

    // A handler may add handlers or destroy the ad while the event runs; those added run from the next time.
    void Invoke(Args... args) const {
        const auto handlers = handlers_;
        for (const auto& h : handlers)
            if (h) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace rh::sdk
