#include "vaz/app/zud/ZUD.h"

#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/app/zud/DzObject.h"
#include "vaz/app/zud/EventConnection.h"
#include "vaz/app/zud/QuitThread.h"
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/ZUDConfiguration.h"
#include "vaz/app/zud/ZUDZadoHandler.h"
#include "vaz/app/zud/bridge/VizoBridge.h"
#include "vaz/app/zud/formatters/JSONFormatter.h"
#include "vaz/app/zud/formatters/XMLFormatter.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/ConsoleSink.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/LogFileSink.h"
#include "vaz/vurozu-core/src/VazLib.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

#include "platform/foundation/NotificationCenter.h"

#include <cassert>
#include <mutex>

namespace duzuraz::zud {

using DURAdiroz::TRACE_ZUD;
namespace Log = DURAdiroz::Log;

namespace {
std::atomic<ZUD*> sZudInstance{nullptr};
// Held while the instance is published or withdrawn, and by a thread that may outlive it.
std::mutex sInstanceMutex;
// Counts the starts of every instance of the process, so that a generation is never met twice.
std::atomic<uint64_t> sStarts{0};
}

ZUD::ZUD() : mRoot(new DzObject(DzObject::Root, "", nullptr, nullptr, nullptr)) {
    assert(!sZudInstance);
    // Under the channel the facade's reset made the process's console sink, at the channel's
    // level: the bridge's lines go through it. Started on its own (the tools), the bridge makes
    // one at its configured level.
    if (!Log::ConsoleSink::current()) {
        mConsoleSink = std::make_unique<Log::ConsoleSink>();
        mConsoleSink->setLogLevel(ZUDConfiguration::sConsoleSinkLogLevel);
    }
    if (!ZUDConfiguration::sLogFile.empty())
        mLogFileSink = std::make_unique<Log::LogFileSink>(ZUDConfiguration::sLogFile);
    // "xml" first, so that a search from the head meets "json" first.
    (void)mFormatters.registerInstance(new XMLFormatter(), "xml");
    (void)mFormatters.registerInstance(new JSONFormatter(), "json");
    std::lock_guard instanceGuard(sInstanceMutex);
    sZudInstance = this;
}

ZUD::~ZUD() {
    assert(status() == Stopped);
    mLogFileSink.reset();
    mConsoleSink.reset();
    std::set<QuitThread*> quitThreads;
    {
        DURAdiroz::ScopedLock guard(mEventMutex);
        quitThreads.swap(mQuitThreads);
    }
    // Each finds the bridge stopped and ends; none outlives the core.
    for (QuitThread* thread : quitThreads) {
        thread->wake();
        delete thread;
    }
    {
        std::lock_guard instanceGuard(sInstanceMutex);
        assert(sZudInstance == this);
        sZudInstance = nullptr;
    }
    delete mRoot;
}

ZUD* ZUD::instance() { return sZudInstance.load(); }

void ZUD::execute() {
    mMutex.lock();
    if (mStatus == Running) {
        mMutex.unlock();
        return;
    }
    mVazLib = new VazLib(ZUDConfiguration::getZadoCAFile());
    const std::string zadoUrl = ZUDConfiguration::getZadoServerUrl();
    if (std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get())
        systemData->setZadoUrl(zadoUrl);
    statusChanging(true);
    mZadoHandler = std::make_shared<ZUDZadoHandler>(nullptr, "background");
    if (const DZErrors started = mVazLib->start(mZadoHandler); started != DZErr_OK)
        Log::error(TRACE_ZUD, "Couldn't start the client library: 0x%08x", static_cast<unsigned>(started));
    {
        std::unique_lock tree(mTreeLock);
        mVizoBridge = new VizoBridge(mRoot, mVazLib);
        mZadoHandler->setTarget(mVizoBridge);
        mStatus = Running;
        mGeneration = ++sStarts;
    }
    statusChanged(true);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("DuzurazDidStartVizoNotification", nullptr);
    while (mStatus == Running) (void)mCondition.wait(&mMutex);
    mMutex.unlock();
}

void ZUD::shutdown() {
    mMutex.lock();
    if (mStatus == Stopped) {
        mMutex.unlock();
        return;
    }
    ZUDVelorn::instance().cleanup();
    statusChanging(false);
    assert(mStatus == Running);
    clearEventConnections();
    mStopping = true;
    {
        // Waits for the requests in flight; later ones find the bridge stopped.
        std::unique_lock tree(mTreeLock);
        mStatus = Stopped;
    }
    mStopping = false;
    // A ping of this start may still be talking to the service through the library.
    while (mPings > 0) (void)mPingsDone.wait(&mMutex);
    mZadoHandler->setTarget(nullptr);
    // The library's threads may still report to the objects of the tree until it has stopped.
    (void)mVazLib->stop();
    delete mVizoBridge;
    mVizoBridge = nullptr;
    delete mVazLib;
    mVazLib = nullptr;
    statusChanged(false);
    mCondition.signal();
    mMutex.unlock();
}

bool ZUD::beginPing(uint64_t generation) {
    std::lock_guard instanceGuard(sInstanceMutex);
    ZUD* zud = sZudInstance;
    if (!zud) return false;
    DURAdiroz::ScopedLock guard(zud->mMutex);
    if (zud->mStatus != Running || zud->mGeneration != generation) return false;
    ++zud->mPings;
    return true;
}

void ZUD::endPing() {
    // A ping in flight keeps the instance: shutdown, and so the destructor, wait for it.
    ZUD* zud = sZudInstance;
    DURAdiroz::ScopedLock guard(zud->mMutex);
    --zud->mPings;
    zud->mPingsDone.broadcast();
}

Response ZUD::send(const Request& request) {
    assert(mRoot);
    if (mStopping) return Response();
    std::shared_lock tree(mTreeLock);
    if (mStatus != Running) return Response();
    if (request.type() == Error) {
        Log::error(TRACE_ZUD, "Invalid request");
        return Response();
    }
    const std::string objectName = request.value("object").value<std::string>();
    if (objectName.empty()) {
        Log::error(TRACE_ZUD, "protocol error, no object value in request");
        return Response();
    }
    DzObject* object = mRoot->findObject(objectName);
    if (!object) {
        Log::error(TRACE_ZUD, "protocol error, no object called %s", objectName.c_str());
        return Response();
    }
    if (request.type() == Method) return object->invoke(request);

    const std::string property = request.value("property").value<std::string>();
    const int index = object->propertyIndex(property);
    if (index < 0) {
        Log::error(TRACE_ZUD, "protocol error, invalid property %s for object %s", property.c_str(),
                   object->name().c_str());
        return Response();
    }
    if (request.type() == SetProperty) {
        const Variant value = request.value("value");
        if (!object->setProperty(index, value)) {
            Log::error(TRACE_ZUD, "protocol error, Can't set property %s(%d) for object %s to %d (%s)", property.c_str(),
                       index, object->name().c_str(), static_cast<int>(value.type()), value.toString().c_str());
            return Response();
        }
        const Response response = Response::createSetProperty(object, property, value);
        (void)receive(response);
        return response;
    }
    Variant value;
    if (!object->getProperty(index, &value)) {
        Log::error(TRACE_ZUD, "protocol error, Can't get property %s(%d) for object %s", property.c_str(), index,
                   object->name().c_str());
        return Response();
    }
    return Response::createGetProperty(object, property, value);
}

int ZUD::receive(const Response& response) {
    DURAdiroz::ScopedLock guard(mEventMutex);
    int taken = 0;
    // From the back, so that a connection dropped on the way leaves the rest in place.
    for (auto it = mEventConnections.end(); it != mEventConnections.begin();) {
        --it;
        EventConnection* connection = *it;
        const DzObject* object = response.object();
        if (object && connection->typeMask() != 0 && (connection->typeMask() & object->type()) == 0) continue;
        if (connection->write(response)) {
            ++taken;
        } else {
            it = mEventConnections.erase(it);
            connection->detached();
        }
    }
    return taken;
}

int ZUD::receivePropertyUpdate(DzObject* object, uint64_t read, Variant::VariantMap properties, TransactionType type) {
    assert(object);
    DURAdiroz::ScopedLock guard(mEventMutex);
    // An update none of whose properties could be read still goes out, empty; one whose values a
    // later read has already sent has nothing left to say.
    const bool nothingRead = properties.empty();
    object->dropPropertiesReadBeforeSent(read, properties, type != ObjectSync);
    if (properties.empty() && !nothingRead) return 0;
    return receive(type == ObjectSync ? Response::createObjectSync(object, properties)
                                      : Response::createPropertiesUpdate(object, properties));
}

Formatter* ZUD::formatter(const std::string& name) {
    if (Formatter* found = mFormatters.get(name)) return found;
    Log::error(TRACE_ZUD, "Couldn't create a Formatter for %s, falling back to json", name.c_str());
    Formatter* json = mFormatters.get("json");
    assert(json);
    return json;
}

void ZUD::addEventConnection(EventConnection* connection) {
    assert(connection);
    {
        DURAdiroz::ScopedLock guard(mEventMutex);
        mEventConnections.push_back(connection);
    }
    // The sync needs the tree; before a start or after a stop the connection waits for the next.
    std::shared_lock tree(mTreeLock);
    if (mStatus != Running || !mVizoBridge) return;
    syncObjectTree(mVizoBridge);
    (void)receive(Response::createObjectSyncComplete());
}

void ZUD::syncObjectTree(DzObject* object) {
    const uint64_t read = object->beginPropertyRead();
    Variant::VariantMap properties = object->syncProperties();
    if (!properties.empty()) (void)receivePropertyUpdate(object, read, std::move(properties), ObjectSync);
    for (int i = 0; i < object->childCount(); ++i) syncObjectTree(object->child(i));
}

void ZUD::removeEventConnection(EventConnection* connection) {
    assert(connection);
    DURAdiroz::ScopedLock guard(mEventMutex);
    for (auto it = mEventConnections.end(); it != mEventConnections.begin();) {
        --it;
        if (*it != connection) continue;
        if (mQuitConnections.erase(connection) && mQuitConnections.empty()) scheduleQuit(0);
        mEventConnections.erase(it);
        return;
    }
}

void ZUD::clearEventConnections() {
    DURAdiroz::ScopedLock guard(mEventMutex);
    for (auto it = mEventConnections.rbegin(); it != mEventConnections.rend(); ++it) (*it)->detached();
    mEventConnections.clear();
}

void ZUD::sendAboutToQuit() {
    DURAdiroz::ScopedLock guard(mEventMutex);
    if (!mQuitConnections.empty()) return;
    DzObject* system = mRoot->findObject("vizo.system");
    if (!system) return;
    const Response event = Response::createEvent("aboutToQuit", system, Variant());
    for (auto it = mEventConnections.end(); it != mEventConnections.begin();) {
        --it;
        EventConnection* connection = *it;
        if (connection->typeMask() != 0 && (connection->typeMask() & DzObject::System) == 0) continue;
        if (connection->write(event)) {
            mQuitConnections.insert(connection);
        } else {
            it = mEventConnections.erase(it);
            connection->detached();
        }
    }
    scheduleQuit(mQuitConnections.empty() ? 0 : 10000);
}

void ZUD::scheduleQuit(int32_t milliseconds) {
    DURAdiroz::ScopedLock guard(mEventMutex);
    if (mStatus != Running) return;
    auto* thread = new QuitThread(milliseconds);
    if (thread->Start(16384) != DZErr_OK) {
        Log::error(TRACE_ZUD, "Couldn't start a QuitThread");
        delete thread;
        return;
    }
    mQuitThreads.insert(thread);
}

}  // namespace duzuraz::zud
