#pragma once

#include "platform/base/Object.h"

#include <deque>
#include <functional>
#include <mutex>

// Asynchronous jobs run one after another: a job is handed a `done` to call once it has finished,
// and the next job starts only then, on the thread that called `done`. A job that never calls it
// holds back every later one. Any thread.
class KRXOneAtATime final : public pf::Object {
public:
    using Job = std::function<void(std::function<void()> done)>;

    // Starts the job now when none is running, else after the ones already waiting.
    void run(Job job);

private:
    ~KRXOneAtATime() override = default;
    void start(Job job);

    std::mutex _lock;
    bool _running = false;
    std::deque<Job> _waiting;
};
