#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vaztest {

// Lets a test hold another thread at a point of its choosing: that thread enters and waits
// until the test opens the gate.
class Gate {
public:
    void enterAndWait() {
        std::unique_lock lock(mMutex);
        mEntered = true;
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mOpen; });
    }
    // The limit only stops a broken test.
    bool waitUntilEntered() {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return mEntered; });
    }
    void open() {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mEntered = false;
    bool mOpen = false;
};

}  // namespace vaztest
