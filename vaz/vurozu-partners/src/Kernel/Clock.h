#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace duzuraz::DURAdiroz {

// Where the client's threads read the time and wait for it. Deadlines are always on the
// monotonic clock; the wall clock only stamps things. Tests install a ManualClock so that
// time-outs and due times pass without real waiting.
class Clock {
public:
    virtual ~Clock();

    virtual uint64_t monoMs() = 0;
    virtual uint64_t wallMs() = 0;
    // Waits on `condition` (whose `mutex` the caller holds) until it is signalled or the monotonic
    // clock reaches `deadlineMs`. Returns 0 on a wake-up, ETIMEDOUT at the deadline, else the error.
    virtual int timedWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint64_t deadlineMs) = 0;
    // Sleeps the calling thread; 0, EINTR or another error.
    virtual int sleepMs(uint64_t milliseconds) = 0;

    // The installed clock (the system's clocks unless a test installed another).
    static Clock& current();
    // Installs `clock` (null: the system's clocks again) and returns the previous one. The caller
    // keeps the clock alive while it is installed and installs it before starting threads.
    static Clock* install(Clock* clock);
};

// The platform's clocks: CLOCK_MONOTONIC and CLOCK_REALTIME.
class SystemClock final : public Clock {
public:
    uint64_t monoMs() override;
    uint64_t wallMs() override;
    int timedWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint64_t deadlineMs) override;
    int sleepMs(uint64_t milliseconds) override;
};

// A clock that moves only when told to. Waiting threads look at it every couple of real
// milliseconds, so advancing it releases them promptly.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint64_t startMonoMs = 1000000, uint64_t startWallMs = 1400000000000ull);

    uint64_t monoMs() override { return mMono.load(); }
    uint64_t wallMs() override { return mWallBase + (mMono.load() - mMonoBase); }
    int timedWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint64_t deadlineMs) override;
    int sleepMs(uint64_t milliseconds) override;

    void advance(uint64_t milliseconds) { mMono.fetch_add(milliseconds); }
    // Threads now inside timedWait or sleepMs.
    int waiters() const { return mWaiters.load(); }

private:
    std::atomic<uint64_t> mMono;
    const uint64_t mMonoBase;
    const uint64_t mWallBase;
    std::atomic<int> mWaiters{0};
};

// Installs a clock for the life of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : mPrevious(Clock::install(&clock)) {}
    ~ScopedClock() { Clock::install(mPrevious); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* mPrevious;
};

}  // namespace duzuraz::DURAdiroz
