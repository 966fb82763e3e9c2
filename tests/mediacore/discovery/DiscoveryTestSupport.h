#pragma once

#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"

#include <gtest/gtest.h>

namespace discoverytest {

// The runtime with its timers and application events, as discovery runs on it.
inline void startRuntime() {
    LMDeferredCallDiscardAll();
    ASSERT_EQ(LMRuntimeInitialize(), 0);
    if (!LMThreadingIsInitialized()) {
        ASSERT_EQ(LMThreadingInitialize(), 0);
    }
    ASSERT_EQ(LMRunLoopTimerServiceInit(), 0);
}

inline void stopRuntime() {
    LMDeferredCallDiscardAll();
    while (LMRuntimeTerminate() > 0) {
    }
}

}  // namespace discoverytest
