/*
 * Captures one component's log lines for a test and waits, within time limits, for script contexts
 * and the main loop. The sink appends under a lock that lines() and clearLines() take too, so log
 * calls from other threads can't clash with a test's reads. runInside blocks on a condition
 * variable, while destroyAndWait turns the main loop itself.
 */
#include "tests/platform/services/JavaScriptTestSupport.h"

#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <condition_variable>

namespace krxjstest {

void JavaScriptTest::SetUp() {
    KRXLogResetForTesting();
    KRXLogSetLevel(3);
    KRXLogEnableComponent(kKRXJSLogComponent);
    KRXLogSetTestSink([this](const KRXLogLine& line) {
        if (line.component != kKRXJSLogComponent) return;
        std::lock_guard guard(_lock);
        _lines.push_back(line);
    });
}

void JavaScriptTest::TearDown() { KRXLogResetForTesting(); }

std::vector<KRXLogLine> JavaScriptTest::lines() {
    std::lock_guard guard(_lock);
    return _lines;
}

void JavaScriptTest::clearLines() {
    std::lock_guard guard(_lock);
    _lines.clear();
}

pf::Ref<KRXJavaScriptContext> JavaScriptTest::makeContext(const std::string& label) {
    auto context = KRXJavaScriptContext::initWithDebugLabel(label);
    EXPECT_TRUE(context);
    return context;
}

void JavaScriptTest::runInside(const pf::Ref<KRXJavaScriptContext>& context,
                               const std::function<void(JSContextRef)>& block) {
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    context->evaluate([&](JSContextRef js) {
        block(js);
        // The flag is set and the waiter notified under the lock, so the waiter can't wake, return
        // and destroy these locals before notify_all is done.
        std::lock_guard guard(lock);
        done = true;
        ran.notify_all();
    });
    std::unique_lock guard(lock);
    // The predicate also covers a block that finished before this wait began.
    ASSERT_TRUE(ran.wait_for(guard, std::chrono::seconds(10), [&] { return done; }));
}

void JavaScriptTest::destroyAndWait(const pf::Ref<KRXJavaScriptContext>& context) {
    bool destroyed = false;
    context->destroy([&] { destroyed = true; });
    ASSERT_TRUE(runMainUntil([&] { return destroyed; }));
}

bool runMainUntil(const std::function<bool()>& condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        // Checked after the condition, so a condition that already holds returns true without
        // turning the loop.
        if (std::chrono::steady_clock::now() >= limit) return false;
        pf::RunLoop::main()->runOnce(0.01);
    }
    return true;
}

}  // namespace krxjstest
