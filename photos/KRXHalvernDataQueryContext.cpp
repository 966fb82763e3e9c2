/*
 * Follows a data query through its steps and hands each step's completion handler to a queue at
 * most once. Further steps share the query through subcontexts, each with a handler and completion
 * flag of its own.
 */
#include "photos/KRXHalvernDataQueryContext.h"

#include "platform/base/Check.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"

// A null queue becomes the global one here, since performCompletion uses _queue without a check.
KRXHalvernDataQueryContext::KRXHalvernDataQueryContext(pf::Ref<KRXDataQuery> query, pf::Ref<pf::DispatchQueue> queue,
                                                       std::function<void()> completionHandler)
    : _query(std::move(query)),
      _queue(queue ? std::move(queue) : pf::DispatchQueue::global()),
      _completionHandler(std::move(completionHandler)) {}

KRXHalvernDataQueryContext::~KRXHalvernDataQueryContext() = default;

bool KRXHalvernDataQueryContext::isQueryStillValid() const {
    return _query && _query->status() == kKRXDataQueryStatusRunning;
}

void KRXHalvernDataQueryContext::performCompletion() {
    // The exchange lets a single caller through, even when two threads complete at once.
    bool already = _completed.exchange(true);
    PF_DCHECK(!already);
    if (already || !_completionHandler) return;
    _queue->async(_completionHandler);
}

pf::Ref<KRXHalvernDataQueryContext> KRXHalvernDataQueryContext::subcontextWithCompletionHandler(
    std::function<void()> completionHandler) const {
    return pf::make<KRXHalvernDataQueryContext>(_query, pf::DispatchQueue::global(), std::move(completionHandler));
}
