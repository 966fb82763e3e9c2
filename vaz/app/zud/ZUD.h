#pragma once

#include "vaz/app/zud/Variant.h"
#include "vaz/app/zud/formatters/Factory.h"
#include "vaz/vurozu-core/src/Base/Noncopyable.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>

namespace duzuraz {
class VazLib;
}
namespace duzuraz::DURAdiroz::Log {
class ConsoleSink;
class LogFileSink;
}

namespace duzuraz::zud {

class DzObject;
class EventConnection;
class Formatter;
class QuitThread;
class Request;
class Response;
class VizoBridge;
class ZUDZadoHandler;

// The bridge: owns the object tree, starts the client library and runs it until told to stop,
// serves the facade's requests and hands every response and event to the event connections.
// One instance per process.
//
// Lifetime: execute (the launcher thread) builds the library and the tree and blocks; shutdown
// (a quit thread or the launcher, never a request) takes the tree lock exclusively, so it waits
// for the requests in flight, which hold it shared; requests that come later get the error
// response. Lock order: mMutex, then mTreeLock, then mEventMutex.
class ZUD : private Noncopyable {
public:
    enum TransactionType : int32_t {
        Error = 0, Method = 1, SetProperty = 2, GetProperty = 3, Event = 4, PropertyUpdate = 5,
        ObjectSync = 6, ObjectSyncComplete = 7,
    };
    enum Status : int32_t { Stopped = 0, Running = 1 };

    ZUD();
    virtual ~ZUD();
    static ZUD* instance();

    // Blocking: starts the library and the tree, posts "DuzurazDidStartVizoNotification", and
    // returns once shutdown has stopped them. Returns at once when already running.
    void execute();
    virtual void shutdown();
    virtual void statusChanging(bool running) {}
    virtual void statusChanged(bool running) {}

    Response send(const Request& request);
    // The number of connections that took the response.
    int receive(const Response& response);
    // A property update or object sync of `object` whose values were read under number `read`
    // (DzObject::beginPropertyRead): what a later read already sent is left out.
    int receivePropertyUpdate(DzObject* object, uint64_t read, Variant::VariantMap properties, TransactionType type);
    Formatter* formatter(const std::string& name);

    void addEventConnection(EventConnection* connection);
    void removeEventConnection(EventConnection* connection);
    void clearEventConnections();
    void sendAboutToQuit();
    void scheduleQuit(int32_t milliseconds);

    Status status() const { return mStatus.load(); }
    // Which start of the library this is (unique in the process): a thread that outlives a start
    // sees it change.
    uint64_t generation() const { return mGeneration.load(); }
    // A ping of the given start may run only between these two (a thread may outlive the core,
    // so they take the instance themselves); shutdown waits for a ping to end.
    static bool beginPing(uint64_t generation);
    static void endPing();

    DzObject* root() const { return mRoot; }
    // The client library of the running start; null before it is made and after the stop.
    VazLib* vazLib() const { return mVazLib; }

private:
    void syncObjectTree(DzObject* object);

    DURAdiroz::Mutex mMutex;
    DURAdiroz::ConditionVariable mCondition;
    std::shared_mutex mTreeLock;
    std::set<QuitThread*> mQuitThreads;
    DzObject* mRoot;
    VizoBridge* mVizoBridge = nullptr;
    Factory<Formatter> mFormatters;
    std::atomic<Status> mStatus{Stopped};
    // Set while shutdown waits for the tree: new requests turn back before they take it, so a
    // stream of requests cannot keep the stop waiting.
    std::atomic<bool> mStopping{false};
    std::atomic<uint64_t> mGeneration{0};
    VazLib* mVazLib = nullptr;
    std::shared_ptr<ZUDZadoHandler> mZadoHandler;
    DURAdiroz::Mutex mEventMutex;
    std::list<EventConnection*> mEventConnections;
    std::set<EventConnection*> mQuitConnections;
    // Only when no console sink was alive as the bridge started.
    std::unique_ptr<DURAdiroz::Log::ConsoleSink> mConsoleSink;
    std::unique_ptr<DURAdiroz::Log::LogFileSink> mLogFileSink;
    // Pings in flight, under mMutex; shutdown waits on mPingsDone until none is left.
    int mPings = 0;
    DURAdiroz::ConditionVariable mPingsDone;
};

}  // namespace duzuraz::zud
