#pragma once

#include "platform/base/Value.h"

#include <functional>

class KRXReadOnlyFeedResource;

// Evaluates the page expressions inside property-list values of a page against a feed resource.
// The expression evaluator installs itself here; until it does, values pass unchanged.
class KRXFeedEvaluator {
public:
    using Evaluation = std::function<pf::Value(const pf::Value& plist, KRXReadOnlyFeedResource*)>;

    static pf::Value evaluatePlistWithFeedResource(const pf::Value& plist,
                                                   KRXReadOnlyFeedResource* resource);
    // Replaces the installed evaluation; an empty one lets values pass unchanged again.
    static void setEvaluation(Evaluation evaluation);

    KRXFeedEvaluator() = delete;
};
