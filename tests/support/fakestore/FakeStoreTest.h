#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Runs the main loop until `done` holds; gives up after a minute so a lost answer fails the test
// instead of hanging it.
inline bool spinMainUntil(const std::function<bool()>& done) { return vtest::runMainLoopUntil(done); }

// A fresh box root, the fake store running and the store services configured for it, with a
// verifier that checks its bag against the fake's CA. Every log line is kept.
class FakeStoreTest : public testing::Test {
protected:
    FakeStoreTest() : verifier(store.caPath()) {
        QVURLBag::setVerifier(&verifier);
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line.message);
        });
    }
    ~FakeStoreTest() override {
        KRXLogSetTestSink(nullptr);
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
    }
    void SetUp() override { ASSERT_TRUE(store.isRunning()) << "the fake store did not start"; }

    std::string allLogText() {
        std::lock_guard lock(logMutex);
        std::string text;
        for (const auto& line : logLines) text += line + "\n";
        return text;
    }

    vtest::TestRoot root;
    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};
