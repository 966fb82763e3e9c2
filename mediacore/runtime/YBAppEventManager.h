/*
 * Declares the event manager, its factory and the queued record. The base manager owns the handler
 * table and dispatches through it, while subclasses decide how a posted event reaches
 * dispatchEvent; the native one uses a locked queue drained by a run-loop source. A manager must
 * be initialized after the factory has made it and before events are posted.
 */
#pragma once

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/runtime/YBAppEventHandlerTable.h"
#include "platform/base/Object.h"

#include <cstdint>

namespace pf {
class RunLoop;
class RunLoopSource;
}  // namespace pf

class YBAppEventManager;

// Makes the manager and the handler infos; the native factory's are run-loop driven.
class YBAppEventFactory {
public:
    virtual ~YBAppEventFactory() = default;
    virtual OSStatus createManager(YBAppEventManager** manager) = 0;
    // On success the caller owns the info; installHandler hands it on to the table.
    virtual OSStatus createHandlerInfo(LMFourCharCode eventClass, LMFourCharCode eventID, YBAppEventFunction function,
                                       YBAppEventHandlerProc handler, void* refCon, YBAppEventHandlerInfo** info) = 0;
};

class YBAppEventNativeEventFactory final : public YBAppEventFactory {
public:
    OSStatus createManager(YBAppEventManager** manager) override;
    OSStatus createHandlerInfo(LMFourCharCode eventClass, LMFourCharCode eventID, YBAppEventFunction function,
                               YBAppEventHandlerProc handler, void* refCon, YBAppEventHandlerInfo** info) override;
};

// One queued event. Data of up to a pointer's size stays inside the record.
struct YBAppEventRecord {
    YBAppEventRecord* previous;
    YBAppEventRecord* next;
    LMFourCharCode eventClass;
    LMFourCharCode eventID;
    // The length decides which member is valid: up to sizeof(void*) the bytes themselves, beyond
    // that a pointer to a block the record owns.
    union {
        uint8_t inlineData[sizeof(void*)];
        uint8_t* copiedData;
    };
    size_t length;
    // May be null. The record only borrows it, so freeing the record leaves it alone.
    LMCompletion* completion;
    // For short data the result points into the record itself, so it must not outlive the record.
    const void* data() const { return length == 0 ? nullptr : length <= sizeof inlineData ? inlineData : copiedData; }
};

class YBAppEventManager {
public:
    explicit YBAppEventManager(YBAppEventFactory* factory) : _factory(factory) {}
    virtual ~YBAppEventManager();
    virtual OSStatus initialize() { return kLMNoErr; }
    virtual OSStatus postEvent(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion,
                               size_t length, const void* data) = 0;

    OSStatus installHandler(LMFourCharCode eventClass, LMFourCharCode eventID, YBAppEventFunction function,
                            YBAppEventHandlerProc handler, void* refCon);
    OSStatus installHandlerFunction(const YBAppEventPair* pairs, size_t count, const YBAppEventFunction& function,
                                    YBAppEventHandlerProc handler, void* refCon);
    OSStatus removeHandler(LMFourCharCode eventClass, LMFourCharCode eventID);
    void dispatchEvent(const YBAppEventRecord& record);

protected:
    // Not owned: the factory has to exist for as long as handlers are being installed, and
    // YBAppEventTerminate deletes it after the manager.
    YBAppEventFactory* _factory;
    YBAppEventHandlerTable _handlers;
};

class YBAppEventNativeEventManager final : public YBAppEventManager {
public:
    using YBAppEventManager::YBAppEventManager;
    ~YBAppEventNativeEventManager() override;
    OSStatus initialize() override;
    OSStatus postEvent(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion, size_t length,
                       const void* data) override;
    // Dispatches queued events until the queue is empty (main context).
    void processEvents();
    // Takes the source off its run loop (clean-up).
    void cancelSource();

private:
    // Head and tail are either both null or both set. Once events can be posted, they are changed
    // under _queueMutex, except in the destructor.
    YBAppEventRecord* _head = nullptr;
    YBAppEventRecord* _tail = nullptr;
    LMMutex _queueMutex{};
    // Set by initialize and null again after cancelSource, which is how a repeated cancel is
    // recognised.
    pf::Ref<pf::RunLoopSource> _source;
    pf::Ref<pf::RunLoop> _runLoop;
};

// The pointer must be to a YBAppEventNativeEventManager, as it is cast back without a check.
void YBAppEventSourcePerform(void* manager);
void YBAppEventSourceCancel(void* manager, void*, void*);
