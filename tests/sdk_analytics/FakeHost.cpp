/*
 * Keeps the host's state in memory and lets the test thread decide when callbacks run. Post queues
 * work directly, while Expect books an answer whose Delivery may be fulfilled from another thread
 * through Arrive. Pump takes whatever is there, and RunFrames advances the clock and waits for the
 * bookings that are due. One mutex guards the lines and the three queues, and callbacks run after
 * it is released, because they may call back into the host.
 */
#include "tests/sdk_analytics/FakeHost.h"

#include <stdlib.h>

#include <algorithm>
#include <thread>

namespace rh::sdk::testing {

class FakeHost::BookedDelivery : public Delivery {
public:
    BookedDelivery(FakeHost& host, std::shared_ptr<Booking> booking)
        : host_(host), booking_(std::move(booking)) {}
    void Deliver(std::function<void()> fn) override { host_.Arrive(booking_, std::move(fn)); }

private:
    // A plain reference, so the host must outlive the deliveries it hands out. The booking is
    // shared and stays valid after the host drops it from its lists.
    FakeHost& host_;
    std::shared_ptr<Booking> booking_;
};

FakeHost::FakeHost(std::filesystem::path dataDir, bool headless)
    : dataDir_(std::move(dataDir)), headless_(headless) {}

FakeHost::~FakeHost() = default;

double FakeHost::RealTime() const { return static_cast<double>(frame_) / 60.0; }

void FakeHost::Record(char kind, std::string_view text) {
    std::lock_guard lock(mutex_);
    // LinesOf relies on this layout: the kind at index 0, a space, then the text from index 2.
    lines_.push_back(std::string(1, kind) + ' ' + std::string(text));
}

void FakeHost::Transcript(char kind, std::string_view text) { Record(kind, text); }
void FakeHost::LogInfo(std::string_view text) { Record('I', text); }
void FakeHost::LogError(std::string_view text) { Record('E', text); }

void FakeHost::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
}

std::shared_ptr<Delivery> FakeHost::Expect(int framesLater) {
    auto booking = std::make_shared<Booking>();
    // An answer is due in the next frame at the earliest: Expect(0) at frame 7 gives frame 8.
    booking->dueFrame = frame_ + std::max(1, framesLater);
    std::lock_guard lock(mutex_);
    bookings_.push_back(booking);
    return std::make_shared<BookedDelivery>(*this, booking);
}

void FakeHost::Arrive(const std::shared_ptr<Booking>& booking, std::function<void()> fn) {
    {
        // Setting arrived under the mutex keeps a waiting RunFrames from missing the wake-up
        // between its check and its sleep.
        std::lock_guard lock(mutex_);
        booking->fn = std::move(fn);
        booking->arrived = true;
        arrivals_.push_back(booking);
    }
    arrived_.notify_all();
}

void FakeHost::Pump() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        for (auto& fn : posted_) work.push_back(std::move(fn));
        posted_.clear();
        for (auto& booking : arrivals_) {
            work.push_back(std::move(booking->fn));
            // Without this, a later RunFrames would find the booking due and run its moved-out
            // function.
            std::erase(bookings_, booking);
        }
        arrivals_.clear();
    }
    for (auto& fn : work) fn();
}

void FakeHost::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        // Only this moves the clock; Pump leaves Frame and RealTime where they are.
        ++frame_;
        std::vector<std::function<void()>> work;
        {
            std::unique_lock lock(mutex_);
            std::vector<std::shared_ptr<Booking>> due;
            for (auto& booking : bookings_) {
                // An answer that missed its frame stays booked, so the following frames wait for
                // it again.
                if (booking->dueFrame <= frame_) due.push_back(booking);
            }
            // The wait releases the mutex so that Arrive can get in, and returns at once when
            // nothing is due.
            const bool allArrived = arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
                return std::all_of(due.begin(), due.end(), [](const auto& b) { return b->arrived; });
            });
            // Record would lock the mutex already held here, so the line is added directly.
            if (!allArrived)
                lines_.push_back("E FakeHost: an answer booked for frame " + std::to_string(frame_) +
                                 " never arrived");
            for (auto& fn : posted_) work.push_back(std::move(fn));
            posted_.clear();
            // Answers run in booking order whatever order they arrived in, which keeps the result
            // repeatable.
            for (auto& booking : due) {
                if (!booking->arrived) continue;
                work.push_back(std::move(booking->fn));
                std::erase(bookings_, booking);
                std::erase(arrivals_, booking);
            }
        }
        for (auto& fn : work) fn();
    }
}

bool FakeHost::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        Pump();
        // Checked after a pump and before the deadline, so even a zero timeout pumps and tests
        // once.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<std::string> FakeHost::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> FakeHost::LinesOf(char kind) const {
    std::vector<std::string> out;
    for (const std::string& line : Lines()) {
        if (line[0] == kind) out.push_back(line.substr(2));
    }
    return out;
}

int FakeHost::CountLines(char kind, std::string_view part) const {
    int n = 0;
    for (const std::string& line : LinesOf(kind)) n += line.find(part) != std::string::npos;
    return n;
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "railhop-analytics-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace rh::sdk::testing
