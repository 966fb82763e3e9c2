#pragma once

#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace krxjstest {

// Collects the log lines the tests look at, and gives contexts and waits on them.
class JavaScriptTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<KRXLogLine> lines();
    void clearLines();

    static pf::Ref<KRXJavaScriptContext> makeContext(const std::string& label = "com.zelto.jscontext-test");
    // Runs the block inside the context and waits for it (never from the context's thread).
    static void runInside(const pf::Ref<KRXJavaScriptContext>& context, const std::function<void(JSContextRef)>& block);
    // Destroys the context and runs the main loop until its completion has run.
    static void destroyAndWait(const pf::Ref<KRXJavaScriptContext>& context);

private:
    std::mutex _lock;
    std::vector<KRXLogLine> _lines;
};

// Runs the main loop until the condition holds; false after five seconds.
bool runMainUntil(const std::function<bool()>& condition);

}  // namespace krxjstest
