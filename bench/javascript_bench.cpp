// Script values and script contexts against what a user would write instead: a dictionary carried
// into the engine and back through JSON text (the engine's own JSON parser and writer), and a
// block handed to a context's thread against one handed to a bare serial dispatch queue.

#include "Compare.h"

#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"

#include <condition_variable>
#include <mutex>

using namespace pf;

namespace {

Value thousandEntries() {
    Value::Dictionary entries;
    for (int i = 0; i < 1000; ++i) {
        std::string key = "key" + std::to_string(i);
        switch (i % 4) {
        case 0: entries.emplace(key, i); break;
        case 1: entries.emplace(key, i + 0.5); break;
        case 2: entries.emplace(key, "text of entry " + std::to_string(i)); break;
        default: entries.emplace(key, Value::array({i, true, nullptr})); break;
        }
    }
    return Value(std::move(entries));
}

void DictionaryThroughTheEngine(benchmark::State& state) {
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    const Value dictionary = thousandEntries();
    auto ours = [&] {
        JSValueRef value = KRXJSValueFromYXObject(context, dictionary, nullptr);
        Value back = KRXYXObjectFromJSValue(context, value, nullptr);
        benchmark::DoNotOptimize(back);
    };
    auto reference = [&] {
        std::string json = JSONStringWithObject(dictionary).value_or("{}");
        JSStringRef text = KRXJSStringCreateWithYXString(json);
        JSValueRef value = JSValueMakeFromJSONString(context, text);
        JSStringRelease(text);
        JSStringRef written = JSValueCreateJSONString(context, value, 0, nullptr);
        auto back = JSONObjectWithData(KRXYXStringFromJSString(written));
        JSStringRelease(written);
        benchmark::DoNotOptimize(back);
    };
    vbench::compareRounds(state, ours, reference, 2.0);
    JSGlobalContextRelease(context);
}
BENCHMARK(DictionaryThroughTheEngine)->Iterations(40)->Unit(benchmark::kMillisecond);

// Waits for `count` blocks handed out by `post` to have run.
void roundTrips(int count, const std::function<void(std::function<void()>)>& post) {
    std::mutex lock;
    std::condition_variable ran;
    for (int i = 0; i < count; ++i) {
        bool done = false;
        post([&] {
            std::lock_guard guard(lock);
            done = true;
            ran.notify_one();
        });
        std::unique_lock guard(lock);
        ran.wait(guard, [&] { return done; });
    }
}

void EvaluateRoundTrip(benchmark::State& state) {
    constexpr int kTrips = 2000;
    auto context = KRXJavaScriptContext::initWithDebugLabel("com.zelto.jscontext-bench");
    auto queue = DispatchQueue::serial("bench");
    auto ours = [&] {
        roundTrips(kTrips, [&](std::function<void()> block) { context->evaluate([block](JSContextRef) { block(); }); });
    };
    auto reference = [&] { roundTrips(kTrips, [&](std::function<void()> block) { queue->async(block); }); };
    vbench::compareRounds(state, ours, reference, 2.0);
    context->destroy();
}
BENCHMARK(EvaluateRoundTrip)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
