/*
 * Each function builds its queue in a function-local static, which C++ initializes once even when
 * several threads call at the same time. Callers get their own reference to that one shared queue.
 */
#include "UniversalQueuemark/QMDDefaultQueues.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"

pf::Ref<pf::DispatchQueue> QMDDefaultWorkQueue() {
    static const pf::Ref<pf::DispatchQueue>& queue =
        pf::neverDestroyed(pf::DispatchQueue::serial("com.zelto.queuemarkd.defaultworkqueue"));
    return queue;
}

pf::Ref<pf::OperationQueue> QMDDefaultOperationQueue() {
    static const pf::Ref<pf::OperationQueue>& queue = pf::neverDestroyed([] {
        auto made = pf::make<pf::OperationQueue>();
        made->setMaxConcurrentOperationCount(1);
        return made;
    }());
    return queue;
}
