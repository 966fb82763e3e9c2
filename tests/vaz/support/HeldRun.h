#pragma once

#include "vaz/vurozu-core/src/ZADO/Zado.h"

#include "tests/vaz/support/Gate.h"

#include <atomic>
#include <memory>

namespace vaztest {

// Holds the first transaction run that begins while it lives, on whichever thread, at the run's
// very start, until the test releases it; later runs pass.
class HeldRun {
public:
    HeldRun() {
        duzuraz::zado::Zado::setRunStartHookForTesting([state = mState] {
            if (state->runs.fetch_add(1) == 0) state->gate.enterAndWait();
        });
    }
    ~HeldRun() {
        duzuraz::zado::Zado::setRunStartHookForTesting({});
        release();
    }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    bool waitUntilHeld() { return mState->gate.waitUntilEntered(); }
    void release() { mState->gate.open(); }
    int runs() const { return mState->runs; }

private:
    struct State {
        std::atomic<int> runs{0};
        Gate gate;
    };
    std::shared_ptr<State> mState = std::make_shared<State>();
};

}  // namespace vaztest
