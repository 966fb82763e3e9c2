#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <mutex>

namespace pf {
class DispatchQueue;
}
class KRXHalvernAccessObject;

// Owns one cloud photo access object and runs every operation on it on the one serial queue
// that all synchronizers of the process share.
class KRXHalvernAOSynchronizer final : public pf::Object {
public:
    using Factory = std::function<pf::Ref<KRXHalvernAccessObject>()>;
    using Operation = std::function<void(KRXHalvernAccessObject* accessObject)>;

    static pf::Ref<pf::DispatchQueue> sharedQueue();

    // initWithFactory: keeps the factory's object and runs its set-up on the shared queue before
    // returning. Not to be called from the shared queue.
    static pf::Ref<KRXHalvernAOSynchronizer> syncAccessObjectWithFactory(const Factory& factory);
    explicit KRXHalvernAOSynchronizer(const Factory& factory);

    pf::Ref<KRXHalvernAccessObject> accessObject() const;

    // Queued; skipped when the access object has been torn down by then, and `skipped` (may be
    // null) runs on the shared queue in its place.
    void queueOperation(Operation operation, std::function<void()> skipped = {});
    // On the main thread.
    void queuePostOperation(std::function<void()> block);
    // Takes the access object away, then on the shared queue hands it to the handler (may be
    // null) and tears it down. Not to be called from the shared queue.
    void tearDownWithHandler(const Operation& handler);

private:
    ~KRXHalvernAOSynchronizer() override;

    mutable std::mutex _mutex;
    pf::Ref<KRXHalvernAccessObject> _accessObject;
};
