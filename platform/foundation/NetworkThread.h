#pragma once

#include "platform/base/Object.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace pf {

class HTTPCookieStorage;
class URLCache;
class URLTask;

// The one thread on which every URL transfer of the process runs, driving libcurl's multi
// interface. Other threads only post work to it. It starts on first use and lives until exit,
// where it leaves libcurl before the TLS library below it cleans up.
class NetworkThread {
public:
    static NetworkThread& shared();

    // Starts the task's transfer; its client hears everything on this thread.
    void startTask(Ref<URLTask> task, Ref<HTTPCookieStorage> cookieStorage, Ref<URLCache> cache);
    // Drops the task's transfer, if it still runs, and completes it as cancelled.
    void cancelTask(const URLTask* task);
    bool isCurrent() const { return std::this_thread::get_id() == _thread.get_id(); }

    struct Transfer;

private:
    NetworkThread();
    void post(std::function<void()> work);
    void run();
    void beginHop(Transfer& transfer);
    void finishTransfer(void* handle, int curlResult);
    void complete(std::unique_ptr<Transfer> transfer, int64_t errorCode);
    std::unique_ptr<Transfer> detach(void* handle);
    long checkTimeOuts();
    void stopAtExit();

    void* _multi;
    std::mutex _mutex;
    std::deque<std::function<void()>> _posted;
    std::map<void*, std::unique_ptr<Transfer>> _transfers;  // by curl easy handle
    std::thread _thread;
    bool _stopping = false;  // under _mutex
    bool _stopped = false;   // under _mutex
    std::condition_variable _stoppedCondition;
};

}  // namespace pf
