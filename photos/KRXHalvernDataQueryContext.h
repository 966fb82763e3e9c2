#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>

namespace pf {
class DispatchQueue;
}
class KRXDataQuery;

// Carries one data query, or one asynchronous step of it, to its completion: the handler runs
// once, on the context's queue.
class KRXHalvernDataQueryContext final : public pf::Object {
public:
    KRXHalvernDataQueryContext(pf::Ref<KRXDataQuery> query, pf::Ref<pf::DispatchQueue> queue,
                               std::function<void()> completionHandler);

    const pf::Ref<KRXDataQuery>& query() const { return _query; }
    const pf::Ref<pf::DispatchQueue>& queue() const { return _queue; }

    // While the query is running; a cancelled or ended query is abandoned at the next step.
    bool isQueryStillValid() const;
    // Dispatches the handler on the queue. Called once: a second call is a programming error.
    void performCompletion();
    // A context for the next step of the same query, completing on the global queue.
    pf::Ref<KRXHalvernDataQueryContext> subcontextWithCompletionHandler(std::function<void()> completionHandler) const;

private:
    ~KRXHalvernDataQueryContext() override;

    const pf::Ref<KRXDataQuery> _query;
    const pf::Ref<pf::DispatchQueue> _queue;
    const std::function<void()> _completionHandler;
    std::atomic<bool> _completed{false};
};
