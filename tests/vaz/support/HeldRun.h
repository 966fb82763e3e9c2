#pragma once

#include "vaz/vurozu-core/src/ZADO/Zado.h"

#include "tests/vaz/support/Gate.h"

#include <atomic>
#include <memory>

namespace vaztest {

// Holds the `which`th transaction run that begins while it lives, on whichever thread, at the
// run's very start, until the test releases it; the others pass.
class HeldRun {
public:
    explicit HeldRun(int which = 1) {
        duzuraz::zado::Zado::setRunStartHookForTesting([state = mState, which] {
            if (++state->runs != which) return;
            state->holding = true;
            state->gate.enterAndWait();
        });
    }
    ~HeldRun() {
        duzuraz::zado::Zado::setRunStartHookForTesting({});
        release();
    }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    bool waitUntilHeld() { return mState->gate.waitUntilEntered(); }
    bool holding() const { return mState->holding; }
    void release() { mState->gate.open(); }
    int runs() const { return mState->runs; }

private:
    struct State {
        std::atomic<int> runs{0};
        std::atomic<bool> holding{false};
        Gate gate;
    };
    std::shared_ptr<State> mState = std::make_shared<State>();
};

}  // namespace vaztest
