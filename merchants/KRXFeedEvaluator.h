#pragma once

#include "platform/base/Value.h"

#include <functional>

class KRXReadOnlyFeedResource;
class KRXReadWriteFeedResource;

// Evaluates the expressions inside a page's property-list values against a channel's feed
// resource: strings beginning with "#" are commands ("#if-else", "#lookup", "#localtime",
// "#set-preference", "#remove-preferences") and strings beginning with "resource://" name a
// resource. The answer is the evaluated copy; the argument is left as it was. A null resource
// is allowed: references find nothing and writes go nowhere. Any thread, one call at a time per
// resource's own locking.
class KRXFeedEvaluator {
public:
    using Evaluation = std::function<pf::Value(const pf::Value& plist, KRXReadOnlyFeedResource*)>;

    static pf::Value evaluatePlistWithFeedResource(const pf::Value& plist, KRXReadWriteFeedResource* resource);
    // The same; `changed` tells whether anything was replaced, so a caller can keep its original
    // text (and its key order) when nothing was.
    static pf::Value evaluatePlistWithFeedResource(const pf::Value& plist, KRXReadWriteFeedResource* resource,
                                                   bool* changed);
    // Tests: replaces the evaluation; an empty one restores the real one.
    static void setEvaluation(Evaluation evaluation);

    KRXFeedEvaluator() = delete;
};
