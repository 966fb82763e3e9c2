/*
 * Wraps detached system threads in counted objects. start() launches main(), which makes the
 * object current, runs the body, posts the exit notification and then marks the thread finished.
 * One mutex guards the started, finished and cancelled flags and the loop; one condition variable
 * announces both a run-loop thread's loop and the end of a thread, so its waiters test their own
 * condition. Threads begun elsewhere get an object when they first ask for the current one.
 */
#include "platform/foundation/Thread.h"

#include "platform/base/Check.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace pf {

namespace {
thread_local Ref<Thread> t_currentThread;
}

Thread::Thread(std::string name, std::function<void()> body)
    : _name(std::move(name)), _body(std::move(body)) {}

Thread::Thread(Adopted, bool isMain) : _name(isMain ? "main" : ""), _isMain(isMain) {
    // An adopted thread is already running, so start() on it trips the check.
    _started = true;
}

Thread::~Thread() = default;

Ref<Thread> Thread::detachNewThreadWithNameBlock(std::string name, std::function<void()> body) {
    auto thread = make<Thread>(std::move(name), std::move(body));
    thread->start();
    return thread;
}

Ref<Thread> Thread::runLoopThreadWithName(std::string name) {
    auto thread = make<Thread>(std::move(name), [] {
        Ref<Thread> self = Thread::currentThread();
        Ref<RunLoop> loop = RunLoop::current();
        {
            std::lock_guard lock(self->_mutex);
            self->_runLoop = loop;
        }
        self->_finishedCondition.notify_all();
        while (!self->isCancelled()) loop->runInMode(kRunLoopDefaultMode, 1e10, false);
    });
    thread->start();
    std::unique_lock lock(thread->_mutex);
    // `_finished` is tested too because main() clears `_runLoop` at the end; a thread that ended
    // quickly would otherwise be waited for without end.
    thread->_finishedCondition.wait(lock, [&] { return thread->_runLoop || thread->_finished; });
    return thread;
}

Ref<Thread> Thread::currentThread() {
    if (isMainThread()) return mainThread();
    if (!t_currentThread) t_currentThread = make<Thread>(Adopted{}, false);
    return t_currentThread;
}

Ref<Thread> Thread::mainThread() {
    // Lives until exit, like the main thread.
    static Thread* main = make<Thread>(Adopted{}, true).leakRef();
    return Ref<Thread>(main);
}

bool Thread::isMainThread() {
    // Linux gives the main thread the process's id. Cached: asked on every perform and release.
    thread_local bool isMain = gettid() == getpid();
    return isMain;
}

void Thread::start() {
    {
        std::lock_guard lock(_mutex);
        PF_CHECK(!_started);
        _started = true;
    }
    // The running thread keeps its object alive until the body has returned.
    std::thread([self = Ref<Thread>(this)] { self->main(); }).detach();
}

void Thread::main() {
    // Set before the body runs, or currentThread() inside it would adopt a second object for the
    // same thread.
    t_currentThread = Ref<Thread>(this);
    // Linux allows 15 bytes and a NUL and refuses longer names outright, so "run-loop-networking"
    // becomes "run-loop-networ".
    if (!_name.empty()) pthread_setname_np(pthread_self(), _name.substr(0, 15).c_str());
    if (_body) _body();
    // Destroys what the body captured here, on its own thread, before join() can return.
    _body = nullptr;
    // Comes before `_finished` is set, so a joiner does not get past this call while it is still
    // running.
    NotificationCenter::defaultCenter()->postNotificationNameObject(kThreadWillExitNotification,
                                                                   this);
    {
        std::lock_guard lock(_mutex);
        _finished = true;
        _runLoop = nullptr;
    }
    _finishedCondition.notify_all();
    t_currentThread = nullptr;
}

void Thread::join() {
    // A thread waiting for itself would never reach the line that sets `_finished`.
    PF_CHECK(t_currentThread.get() != this);
    std::unique_lock lock(_mutex);
    _finishedCondition.wait(lock, [this] { return _finished; });
}

void Thread::cancel() {
    Ref<RunLoop> loop;
    {
        std::lock_guard lock(_mutex);
        _cancelled = true;
        loop = _runLoop;
    }
    // The flag is set before the loop is stopped, so the thread finds it when runInMode() returns.
    // A thread without a loop gets the flag alone.
    if (loop) loop->stop();
}

bool Thread::isCancelled() const {
    std::lock_guard lock(_mutex);
    return _cancelled;
}

bool Thread::isFinished() const {
    std::lock_guard lock(_mutex);
    return _finished;
}

Ref<RunLoop> Thread::runLoop() const {
    std::lock_guard lock(_mutex);
    return _runLoop;
}

Ref<Object> Thread::objectForKey(const std::string& key) {
    std::lock_guard lock(_objectLock);
    auto it = _objects.find(key);
    return it == _objects.end() ? nullptr : it->second;
}

void Thread::setObjectForKey(Ref<Object> object, const std::string& key) {
    // Declared before the guard and so destroyed after it: the old object's destructor runs once
    // this guard has let go of the lock.
    Ref<Object> old;
    std::lock_guard lock(_objectLock);
    if (object) {
        old = std::exchange(_objects[key], std::move(object));
    } else if (auto it = _objects.find(key); it != _objects.end()) {
        old = std::move(it->second);
        _objects.erase(it);
    }
}

bool Thread::setThreadPriority(double priority) {
    // Maps 0…1 onto the nice values 19…-20 of this thread alone (Linux applies them per thread).
    priority = std::clamp(priority, 0.0, 1.0);
    // 0 gives 19 and 0.25 gives 9.25, rounded to 9. 0.5 gives -0.5, rounded to -1 and raised to 0
    // below, so higher priorities end at 0 as well.
    int nice = int(std::lround(19 - priority * 39));
    if (nice < 0) nice = 0;  // raising priority needs privileges a box program does not have
    return setpriority(PRIO_PROCESS, gettid(), nice) == 0;
}

std::string Thread::description() const {
    char text[160];
    std::snprintf(text, sizeof text, "<Thread %p \"%s\"%s>", static_cast<const void*>(this),
                  _name.c_str(), _isMain ? " main" : "");
    return text;
}

}  // namespace pf
