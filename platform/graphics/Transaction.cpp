/*
 * Keeps a stack of open transactions for each thread and runs their completion blocks. Setters
 * change the innermost frame, opening an implicit one if the stack is empty. Each frame shares a
 * tracker with the animations that joined while it was open, so the count of running animations
 * outlives the frame. A block runs when its frame has been committed and that count is zero,
 * whichever happens last.
 */
#include "platform/graphics/Transaction.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/TimingFunction.h"

#include <vector>

namespace pf {

namespace {

struct Tracker {
    int pending = 0;
    bool committed = false;
    Transaction::Completion completion;
};

struct Frame {
    double duration = 0.25;
    Ref<TimingFunction> timing;
    bool disableActions = false;
    bool implicit = false;
    std::shared_ptr<Tracker> tracker = std::make_shared<Tracker>();
};

std::vector<Frame>& stack() {
    static thread_local std::vector<Frame> frames;
    return frames;
}

// Called after a commit and after each animation's end. The block is moved out and cleared before
// it runs, so it runs once even if it ends up back here.
void finishIfDone(const std::shared_ptr<Tracker>& tracker) {
    if (!tracker->committed || tracker->pending > 0 || !tracker->completion) return;
    Transaction::Completion block = std::move(tracker->completion);
    tracker->completion = nullptr;
    block();
}

// A nested frame copies the settings but gets its own tracker, so it has no completion block at
// first. With an outer duration of 1, the inner one starts at 1, and changing it leaves the outer
// at 1.
void push(bool implicit) {
    Frame frame;
    if (!stack().empty()) {
        const Frame& outer = stack().back();
        frame.duration = outer.duration;
        frame.timing = outer.timing;
        frame.disableActions = outer.disableActions;
    }
    frame.implicit = implicit;
    stack().push_back(std::move(frame));
}

}  // namespace

class Transaction::Participation {
public:
    std::vector<std::shared_ptr<Tracker>> trackers;
    bool ended = false;
};

void Transaction::begin() { push(false); }

// The frame is popped before its block can run, so changes made by the block go to the enclosing
// transaction or a new implicit one.
void Transaction::commit() {
    if (stack().empty()) return;
    std::shared_ptr<Tracker> tracker = stack().back().tracker;
    stack().pop_back();
    tracker->committed = true;
    finishIfDone(tracker);
}

void Transaction::flush() {
    // Only an implicit transaction left at the bottom is committed; explicit ones stay open.
    while (!stack().empty() && stack().back().implicit) commit();
}

// Implicit frames are pushed only here, on an empty stack, so one can lie only at the bottom.
void Transaction::ensureOpen() {
    if (!stack().empty()) return;
    push(true);
    // The implicit transaction ends with this turn of the thread's run loop (or at the next frame,
    // whichever comes first).
    RunLoop::current()->perform([] { Transaction::flush(); });
}

double Transaction::animationDuration() { return stack().empty() ? 0.25 : stack().back().duration; }

void Transaction::setAnimationDuration(double seconds) {
    ensureOpen();
    stack().back().duration = seconds;
}

Ref<TimingFunction> Transaction::animationTimingFunction() {
    return stack().empty() ? nullptr : stack().back().timing;
}

void Transaction::setAnimationTimingFunction(Ref<TimingFunction> function) {
    ensureOpen();
    stack().back().timing = std::move(function);
}

bool Transaction::disableActions() { return !stack().empty() && stack().back().disableActions; }

void Transaction::setDisableActions(bool disable) {
    ensureOpen();
    stack().back().disableActions = disable;
}

// Replaces a block set earlier in the same transaction.
void Transaction::setCompletionBlock(Completion block) {
    ensureOpen();
    stack().back().tracker->completion = std::move(block);
}

// Counts the animation in each open frame, not just the innermost, so an enclosing transaction's
// block waits for animations added in nested ones.
std::shared_ptr<Transaction::Participation> Transaction::participate() {
    ensureOpen();
    auto participation = std::make_shared<Participation>();
    for (Frame& frame : stack()) {
        ++frame.tracker->pending;
        participation->trackers.push_back(frame.tracker);
    }
    return participation;
}

void Transaction::endParticipation(const std::shared_ptr<Participation>& participation) {
    if (!participation || participation->ended) return;
    // Set before any block runs, so a repeated or re-entrant call cannot lower the counts twice.
    participation->ended = true;
    // Innermost first, so a nested transaction's block runs before the enclosing one's.
    for (auto it = participation->trackers.rbegin(); it != participation->trackers.rend(); ++it) {
        --(*it)->pending;
        finishIfDone(*it);
    }
}

}  // namespace pf
