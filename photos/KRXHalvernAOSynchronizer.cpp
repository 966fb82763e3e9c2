/*
 * Runs work on an access object one block at a time, on a serial queue that every synchronizer
 * shares. Construction finishes the object's setup before returning, queued operations then look
 * the object up when they run, and teardown takes it away. The mutex guards just the pointer, not
 * the work done with it.
 */
#include "photos/KRXHalvernAOSynchronizer.h"

#include "photos/KRXHalvernAccessObject.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXMainThread.h"

pf::Ref<pf::DispatchQueue> KRXHalvernAOSynchronizer::sharedQueue() {
    // Leaking one reference keeps the queue alive through static destruction.
    static pf::DispatchQueue* queue = pf::DispatchQueue::serial("").leakRef();
    return pf::Ref<pf::DispatchQueue>(queue);
}

pf::Ref<KRXHalvernAOSynchronizer> KRXHalvernAOSynchronizer::syncAccessObjectWithFactory(const Factory& factory) {
    return pf::make<KRXHalvernAOSynchronizer>(factory);
}

KRXHalvernAOSynchronizer::KRXHalvernAOSynchronizer(const Factory& factory) {
    pf::Ref<KRXHalvernAccessObject> accessObject = factory ? factory() : nullptr;
    {
        std::lock_guard lock(_mutex);
        _accessObject = accessObject;
    }
    if (!accessObject) return;
    accessObject->setSynchronizer(this);
    sharedQueue()->sync([accessObject] { accessObject->runSetup(); });
}

KRXHalvernAOSynchronizer::~KRXHalvernAOSynchronizer() = default;

pf::Ref<KRXHalvernAccessObject> KRXHalvernAOSynchronizer::accessObject() const {
    std::lock_guard lock(_mutex);
    return _accessObject;
}

void KRXHalvernAOSynchronizer::queueOperation(Operation operation, std::function<void()> skipped) {
    // Keeps the synchronizer alive until the block has run.
    pf::Ref<KRXHalvernAOSynchronizer> self(this);
    sharedQueue()->async([self, operation = std::move(operation), skipped = std::move(skipped)] {
        if (pf::Ref<KRXHalvernAccessObject> accessObject = self->accessObject())
            operation(accessObject.get());
        else if (skipped)
            skipped();
    });
}

void KRXHalvernAOSynchronizer::queuePostOperation(std::function<void()> block) {
    KRXPerformBlockOnMainThread(std::move(block));
}

void KRXHalvernAOSynchronizer::tearDownWithHandler(const Operation& handler) {
    pf::Ref<KRXHalvernAccessObject> accessObject;
    {
        std::lock_guard lock(_mutex);
        // Emptying the field before the sync makes operations still waiting in the queue take
        // their skipped path, while one already running finishes first. A second call finds null
        // and returns without calling its handler.
        accessObject = std::move(_accessObject);
    }
    if (!accessObject) return;
    // Waits on the serial queue, so an operation must not call this.
    sharedQueue()->sync([&] {
        if (handler) handler(accessObject.get());
        accessObject->tearDown();
    });
}
