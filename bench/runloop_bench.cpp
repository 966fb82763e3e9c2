// Throughput of the run loop's timer dispatch and of the notification centre's delivery.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace pf;

namespace {

class Listener final : public Object {
public:
    void received(Notification*) { ++count; }
    long count = 0;

private:
    ~Listener() override = default;
};

}  // namespace

// N timers due at once on a manual clock; one pass of the loop fires them all.
static void BM_TimerDispatch(benchmark::State& state) {
    auto clock = ManualClock::install(Date(0));
    auto loop = RunLoop::current();
    long fired = 0;
    std::vector<Ref<Timer>> timers;
    for (int i = 0; i < state.range(0); ++i) {
        timers.push_back(make<Timer>(Date(1 + i * 1e-6), 1, true, [&fired](Timer*) { ++fired; }));
        loop->addTimer(timers.back().get(), kRunLoopDefaultMode);
    }
    for (auto _ : state) {
        clock->advance(1);
        loop->runOnce(0);
    }
    for (auto& timer : timers) timer->invalidate();
    Clock::setCurrent(nullptr);
    state.SetItemsProcessed(fired);
}
BENCHMARK(BM_TimerDispatch)->Arg(1)->Arg(16)->Arg(256);

// A posting reaches N observers of its name among N observers of another name.
static void BM_NotificationDispatch(benchmark::State& state) {
    auto center = make<NotificationCenter>();
    std::vector<Ref<Listener>> listeners;
    for (int i = 0; i < 2 * state.range(0); ++i) {
        listeners.push_back(make<Listener>());
        center->addObserverSelectorNameObject(listeners.back().get(), &Listener::received,
                                              i % 2 ? "Other" : "Bench", nullptr);
    }
    for (auto _ : state) center->postNotificationNameObject("Bench", nullptr);
    long delivered = 0;
    for (auto& listener : listeners) delivered += listener->count;
    state.SetItemsProcessed(delivered);
}
BENCHMARK(BM_NotificationDispatch)->Arg(1)->Arg(16)->Arg(256);

// Blocks performed on the loop from the same thread, drained in batches.
static void BM_PerformDispatch(benchmark::State& state) {
    auto loop = RunLoop::current();
    long ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) loop->perform([&ran] { ++ran; });
        loop->runOnce(0);
    }
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_PerformDispatch);
