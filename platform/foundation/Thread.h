#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/RecursiveMutex.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace pf {

class RunLoop;

// Posted on the default notification centre, on the thread itself, just before a pf::Thread's
// body returns; the object is the thread.
inline constexpr const char* kThreadWillExitNotification = "PFThreadWillExitNotification";

// A named thread of the process. Threads not started here (the main thread, a library's own)
// get a Thread object of their own on first use of currentThread().
class Thread final : public Object {
public:
    Thread(std::string name, std::function<void()> body);

    static Ref<Thread> detachNewThreadWithNameBlock(std::string name, std::function<void()> body);
    // A started thread that runs its own run loop in the default mode until cancelled.
    static Ref<Thread> runLoopThreadWithName(std::string name);

    static Ref<Thread> currentThread();
    static Ref<Thread> mainThread();
    static bool isMainThread();
    bool isMain() const { return _isMain; }

    void start();
    // Waits until the body has returned; never from the thread itself.
    void join();
    // Asks the body to end (it reads isCancelled()); a run-loop thread stops its loop.
    void cancel();
    bool isCancelled() const;
    bool isFinished() const;
    const std::string& name() const { return _name; }
    // The loop of a run-loop thread (set before start() returns), else null.
    Ref<RunLoop> runLoop() const;

    // The thread's own objects by key, and the lock that guards them (which others may take to
    // look at or change them together).
    RecursiveMutex& objectLock() { return _objectLock; }
    Ref<Object> objectForKey(const std::string& key);
    void setObjectForKey(Ref<Object> object, const std::string& key);

    // 0 (lowest) to 1 (highest) for the calling thread; false when the system refused.
    [[nodiscard]] static bool setThreadPriority(double priority);

    std::string description() const override;

private:
    ~Thread() override;
    struct Adopted {};
    Thread(Adopted, bool isMain);
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    void main();

    const std::string _name;
    std::function<void()> _body;
    const bool _isMain = false;
    RecursiveMutex _objectLock;
    std::map<std::string, Ref<Object>> _objects;
    mutable std::mutex _mutex;
    std::condition_variable _finishedCondition;
    bool _started = false;
    bool _finished = false;
    bool _cancelled = false;
    Ref<RunLoop> _runLoop;
};

}  // namespace pf
