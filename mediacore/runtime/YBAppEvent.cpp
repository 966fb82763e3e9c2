/*
 * Carries events from posting threads to handlers on the main context. A post copies its data into
 * a heap record, appends that to a mutex-guarded queue and wakes the run loop, whose source then
 * drains the queue, looks up each event's handler by its pair and frees the record. Handlers are
 * installed and removed on the main context only, so their table has no lock of its own. Until
 * YBAppEventInitialize has succeeded, and again after YBAppEventTerminate, posting and installing
 * return kLMParamErr.
 */
#include "mediacore/runtime/YBAppEvent.h"

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/YBAppEventManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Process-wide: one factory and one manager, made together on the main context. Posters on
// other threads read the manager through the atomic.
YBAppEventFactory* gFactory = nullptr;
std::atomic<YBAppEventManager*> gManager{nullptr};

// The size test must match the one in postEvent, because it alone tells which union member is in
// use. With 8-byte pointers, 8 bytes of data lie inside the record and 9 bytes lie in a separate
// block that has to be freed first.
void freeRecord(YBAppEventRecord* record) {
    if (record->length > sizeof record->inlineData) std::free(record->copiedData);
    std::free(record);
}

}  // namespace

// ---- Factory ----

OSStatus YBAppEventNativeEventFactory::createManager(YBAppEventManager** manager) {
    *manager = new (std::nothrow) YBAppEventNativeEventManager(this);
    return *manager ? kLMNoErr : kLMMemFullErr;
}

OSStatus YBAppEventNativeEventFactory::createHandlerInfo(LMFourCharCode, LMFourCharCode, YBAppEventFunction function,
                                                         YBAppEventHandlerProc handler, void* refCon,
                                                         YBAppEventHandlerInfo** info) {
    *info = new (std::nothrow) YBAppEventHandlerInfo(std::move(function), handler, refCon);
    return *info ? kLMNoErr : kLMMemFullErr;
}

// ---- Manager ----

YBAppEventManager::~YBAppEventManager() {
    // Handlers may hold objects of the main context; elsewhere they are left to the process's end.
    if (!LMThreadIsMainContext()) _handlers.abandon();
}

OSStatus YBAppEventManager::installHandler(LMFourCharCode eventClass, LMFourCharCode eventID,
                                           YBAppEventFunction function, YBAppEventHandlerProc handler, void* refCon) {
    if (!LMThreadIsMainContext()) return kLMParamErr;
    // Exactly one of the two forms must be given: the test is true, and the call refused, both
    // when neither is set and when both are.
    if (bool(function) == (handler != nullptr)) return kLMParamErr;
    uint64_t key = YBAppEventHandlerTable::keyOf(eventClass, eventID);
    if (!YBAppEventHandlerTable::isUsableKey(key)) return kLMParamErr;
    // Looked up before an info is made, so a pair that is already taken keeps its handler and
    // nothing has to be undone.
    if (_handlers.find(key)) return kLMEventHandlerAlreadyInstalledErr;
    YBAppEventHandlerInfo* info = nullptr;
    OSStatus status = _factory->createHandlerInfo(eventClass, eventID, std::move(function), handler, refCon, &info);
    if (status != kLMNoErr) return status;
    // A failed insert leaves ownership here, so the info is destroyed before returning.
    if (!_handlers.insert(key, info)) {
        delete info;
        return kLMMemFullErr;
    }
    return kLMNoErr;
}

OSStatus YBAppEventManager::installHandlerFunction(const YBAppEventPair* pairs, size_t count,
                                                   const YBAppEventFunction& function, YBAppEventHandlerProc handler,
                                                   void* refCon) {
    for (size_t i = 0; i < count; ++i) {
        // The function is passed by value, so each pair's info gets its own copy and can be
        // removed independently. A pair listed twice fails at its second occurrence with
        // kLMEventHandlerAlreadyInstalledErr, which also takes back the first.
        OSStatus status = installHandler(pairs[i].eventClass, pairs[i].eventID, function, handler, refCon);
        if (status == kLMNoErr) continue;
        // Only what this call installed goes again; pairs taken before keep their handlers.
        for (size_t j = 0; j < i; ++j) (void)removeHandler(pairs[j].eventClass, pairs[j].eventID);
        return status;
    }
    return kLMNoErr;
}

OSStatus YBAppEventManager::removeHandler(LMFourCharCode eventClass, LMFourCharCode eventID) {
    if (!LMThreadIsMainContext()) return kLMParamErr;
    YBAppEventHandlerInfo* info = _handlers.remove(YBAppEventHandlerTable::keyOf(eventClass, eventID));
    if (!info) return kLMEventHandlerNotInstalledErr;
    delete info;
    return kLMNoErr;
}

void YBAppEventManager::dispatchEvent(const YBAppEventRecord& record) {
    YBAppEventHandlerInfo* info = _handlers.find(YBAppEventHandlerTable::keyOf(record.eventClass, record.eventID));
    if (!info) return;  // no handler: the event is dropped
    // The data pointer is good only during this call, since processEvents frees the record right
    // afterwards; a handler that needs the bytes later must copy them.
    info->invoke(record.eventClass, record.eventID, record.length, record.data());
    if (record.completion) (void)LMCompletionSignal(record.completion);
}

// ---- Native manager ----

OSStatus YBAppEventNativeEventManager::initialize() {
    // The mutex comes first because posting and draining both lock it. If a later step fails, the
    // destructor destroys it, and its validity check covers the case where this very call failed.
    OSStatus status = LMMutexInit(&_queueMutex);
    if (status != kLMNoErr) return status;
    _runLoop = pf::RunLoop::current();
    // The callback holds a bare pointer to the manager, so the source has to be cancelled before
    // the manager's memory goes; the destructor does that first.
    _source = pf::make<pf::RunLoopSource>([this] { YBAppEventSourcePerform(this); });
    if (!_runLoop || !_source) return kLMParamErr;
    _runLoop->addSource(_source.get(), pf::kRunLoopCommonModes);
    // Without a slot the source is still taken off its loop when the manager goes.
    (void)LMRegisterCleanup(YBAppEventSourceCancel, this, nullptr, nullptr);
    return kLMNoErr;
}

// Events still queued are freed without being dispatched. This runs before the base destructor, so
// the source is already off its loop when the handler table is torn down.
YBAppEventNativeEventManager::~YBAppEventNativeEventManager() {
    cancelSource();
    YBAppEventRecord* record = _head;
    while (record) {
        YBAppEventRecord* next = record->next;
        freeRecord(record);
        record = next;
    }
    _head = _tail = nullptr;
    if (LMMutexIsValid(&_queueMutex)) (void)LMMutexDestroy(&_queueMutex);
}

// Can run twice, once from the registered clean-up and once from the destructor: clearing _source
// turns the second call into a no-op. The mode must be the one used in initialize for the removal
// to match.
void YBAppEventNativeEventManager::cancelSource() {
    if (!_source) return;
    _source->invalidate();
    if (_runLoop) _runLoop->removeSource(_source.get(), pf::kRunLoopCommonModes);
    _source = nullptr;
}

OSStatus YBAppEventNativeEventManager::postEvent(LMFourCharCode eventClass, LMFourCharCode eventID,
                                                 LMCompletion* completion, size_t length, const void* data) {
    // Length and data must be both present or both absent, so a null pointer never comes with a
    // non-zero length.
    if ((length == 0) != (data == nullptr)) return kLMParamErr;
    // Zeroed memory leaves next null, which is what marks the record as the end of the queue once
    // it is linked.
    auto* record = static_cast<YBAppEventRecord*>(std::calloc(1, sizeof(YBAppEventRecord)));
    if (!record) return kLMMemFullErr;
    record->eventClass = eventClass;
    record->eventID = eventID;
    record->length = length;
    record->completion = completion;
    // All copying is done before the lock is taken, so a large block does not hold up other
    // posters, and a failed allocation leaves the queue untouched.
    if (length > sizeof record->inlineData) {
        record->copiedData = static_cast<uint8_t*>(std::malloc(length));
        if (!record->copiedData) {
            std::free(record);
            return kLMMemFullErr;
        }
        std::memcpy(record->copiedData, data, length);
    } else if (length > 0) {
        std::memcpy(record->inlineData, data, length);
    }
    (void)LMMutexLock(&_queueMutex);
    // Appending at the tail while processEvents takes from the head gives posting order. On an
    // empty queue _tail is null, and the record becomes both head and tail.
    record->previous = _tail;
    if (_tail) {
        _tail->next = record;
    } else {
        _head = record;
    }
    _tail = record;
    // Taken into locals so that signal and wakeUp are called with the mutex already released.
    pf::Ref<pf::RunLoopSource> source = _source;
    pf::Ref<pf::RunLoop> loop = _runLoop;
    (void)LMMutexUnlock(&_queueMutex);
    if (source) source->signal();
    if (loop) loop->wakeUp();
    return kLMNoErr;
}

// Drains the whole queue on one call, so several posts may share a single wake-up. The lock is
// dropped before each dispatch, which lets a handler post without deadlock: with A and B queued,
// if A's handler posts C, the order is A, B, C, all within this call.
void YBAppEventNativeEventManager::processEvents() {
    for (;;) {
        (void)LMMutexLock(&_queueMutex);
        YBAppEventRecord* record = _head;
        if (record) {
            // Once unlinked under the lock, the record belongs to this loop alone and can be read
            // and freed without it.
            _head = record->next;
            if (_head) {
                _head->previous = nullptr;
            } else {
                _tail = nullptr;
            }
        }
        (void)LMMutexUnlock(&_queueMutex);
        if (!record) return;
        dispatchEvent(*record);
        freeRecord(record);
    }
}

void YBAppEventSourcePerform(void* manager) { static_cast<YBAppEventNativeEventManager*>(manager)->processEvents(); }

// Registered by initialize with the manager as its first argument; the other two are unused. The
// pointer is only compared until it is known to be the current manager, so a stale one is not
// dereferenced.
void YBAppEventSourceCancel(void* manager, void*, void*) {
    if (!LMThreadIsMainContext()) return;
    // The manager may already be gone (terminated before the runtime's end).
    if (gManager.load() == manager) static_cast<YBAppEventNativeEventManager*>(manager)->cancelSource();
}

// ---- Interface ----

OSStatus YBAppEventInitialize() {
    if (!LMThreadIsMainContext() || gManager.load()) return kLMParamErr;
    auto* factory = new (std::nothrow) YBAppEventNativeEventFactory();
    if (!factory) return kLMMemFullErr;
    YBAppEventManager* manager = nullptr;
    OSStatus status = factory->createManager(&manager);
    // The manager is published only after this succeeds, so posters on other threads never see one
    // that is not yet initialized.
    if (status == kLMNoErr) status = manager->initialize();
    if (status != kLMNoErr) {
        // Null when createManager failed, which delete accepts; otherwise the destructor undoes
        // whatever part of initialize was done. The factory goes last because the manager points
        // to it.
        delete manager;
        delete factory;
        return status;
    }
    gFactory = factory;
    gManager.store(manager);
    return kLMNoErr;
}

OSStatus YBAppEventTerminate() {
    if (!LMThreadIsMainContext()) return kLMParamErr;
    // Swapping in null before the deletion makes later posts fail with kLMParamErr. Without a
    // manager both deletes do nothing and the call still succeeds.
    YBAppEventManager* manager = gManager.exchange(nullptr);
    delete manager;
    delete gFactory;
    gFactory = nullptr;
    return kLMNoErr;
}

bool YBAppEventIsInitialized() { return gManager.load() != nullptr; }

OSStatus YBAppEventInstallHandler(const YBAppEventPair* pairs, size_t count, YBAppEventHandlerProc handler,
                                  void* refCon) {
    YBAppEventManager* manager = gManager.load();
    if (!manager || !LMThreadIsMainContext() || !pairs || count == 0 || !handler) return kLMParamErr;
    return manager->installHandlerFunction(pairs, count, nullptr, handler, refCon);
}

OSStatus YBAppEventInstallHandlerFunction(const YBAppEventPair* pairs, size_t count, YBAppEventFunction function) {
    YBAppEventManager* manager = gManager.load();
    if (!manager || !LMThreadIsMainContext() || !pairs || count == 0 || !function) return kLMParamErr;
    return manager->installHandlerFunction(pairs, count, function, nullptr, nullptr);
}

// Unlike installation, a failure does not stop the loop or undo anything, and the last error is
// returned. If the second of three pairs has no handler, the first and third are still removed and
// the result is kLMEventHandlerNotInstalledErr.
OSStatus YBAppEventRemoveHandlers(const YBAppEventPair* pairs, size_t count) {
    YBAppEventManager* manager = gManager.load();
    if (!manager || !LMThreadIsMainContext() || !pairs || count == 0) return kLMParamErr;
    OSStatus result = kLMNoErr;
    for (size_t i = 0; i < count; ++i) {
        OSStatus status = manager->removeHandler(pairs[i].eventClass, pairs[i].eventID);
        if (status != kLMNoErr) result = status;
    }
    return result;
}

OSStatus YBAppEventPost(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion) {
    return YBAppEventPostWithData(eventClass, eventID, completion, 0, nullptr);
}

OSStatus YBAppEventPostWithData(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion,
                                size_t length, const void* data) {
    YBAppEventManager* manager = gManager.load();
    if (!manager) return kLMParamErr;
    return manager->postEvent(eventClass, eventID, completion, length, data);
}

OSStatus YBAppEventPostWithValue(LMFourCharCode eventClass, LMFourCharCode eventID, LMCompletion* completion,
                                 intptr_t value) {
    if (value == 0) return YBAppEventPostWithData(eventClass, eventID, completion, 0, nullptr);
    // Passing the address of a parameter works because postEvent copies the bytes before it
    // returns. On a 64-bit platform the value 5 arrives as 8 bytes, kept inside the record.
    return YBAppEventPostWithData(eventClass, eventID, completion, sizeof value, &value);
}

OSStatus YBAppEventCopyData(size_t length, const void* data, size_t dataLength, void* buffer) {
    // Data longer than asked for is accepted and cut: length 4 with dataLength 8 copies the first
    // four bytes. Shorter data is refused and the buffer stays untouched.
    if (length == 0 || !data || !buffer || dataLength < length) return kLMParamErr;
    std::memcpy(buffer, data, length);
    return kLMNoErr;
}
