#include "channels/pages/KRXFeedEvaluator.h"

#include <mutex>

namespace {

struct InstalledEvaluation {
    std::mutex lock;
    KRXFeedEvaluator::Evaluation evaluation;
};

InstalledEvaluation& installed() {
    static auto* slot = new InstalledEvaluation;
    return *slot;
}

}  // namespace

pf::Value KRXFeedEvaluator::evaluatePlistWithFeedResource(const pf::Value& plist,
                                                          KRXReadOnlyFeedResource* resource) {
    Evaluation evaluation;
    {
        std::lock_guard guard(installed().lock);
        evaluation = installed().evaluation;
    }
    // Pages are built on background queues: the evaluation runs outside the lock.
    return evaluation ? evaluation(plist, resource) : plist;
}

void KRXFeedEvaluator::setEvaluation(Evaluation evaluation) {
    std::lock_guard guard(installed().lock);
    installed().evaluation = std::move(evaluation);
}
