#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <memory>

namespace pf {

class TimingFunction;

// Groups layer changes. Nested transactions take their settings from the enclosing one. A change
// made outside any explicit transaction opens an implicit one, which flush() (called before each
// frame) commits. A completion block runs once every animation added during its transaction
// (nested ones included) has finished or been removed, and at commit when there was none.
class Transaction {
public:
    using Completion = std::function<void()>;

    static void begin();
    static void commit();
    // Commits the implicit transaction, if one is open.
    static void flush();

    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static Ref<TimingFunction> animationTimingFunction();
    static void setAnimationTimingFunction(Ref<TimingFunction> function);
    static bool disableActions();
    static void setDisableActions(bool disable);
    static void setCompletionBlock(Completion block);

    // One animation's share in the open transactions; ended when the animation ends.
    class Participation;
    static std::shared_ptr<Participation> participate();
    static void endParticipation(const std::shared_ptr<Participation>& participation);

    // Opens the implicit transaction when no transaction is open (layers call it on change).
    static void ensureOpen();
};

}  // namespace pf
