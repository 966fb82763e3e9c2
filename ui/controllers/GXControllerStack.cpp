/*
 * Keeps the screens in order, bottom to top, and shows the last one. Public requests first swap in
 * a sign-in screen or network alert where one is needed, then become records in a queue, which are
 * carried out one at a time. Each record moves screens on or off, tells them what happened through
 * their lifecycle methods, and lets one shared step choose the animation and install the shown
 * screen. A path of screen identifiers is kept alongside the stack. Requests made from lifecycle
 * callbacks run after the current record.
 */
#include "ui/controllers/GXControllerStack.h"

#include "platform/base/Check.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXViewHosting.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"

#include <algorithm>

// The transaction queue:
//
//            _addTransaction                  queue empty
//   IDLE ---------------------> PROCESSING -----------------> IDLE
//                                 |    ^
//                                 +----+  carry out the oldest record, then drop it; records
//                                         added meanwhile (lifecycle calls, depth limiting)
//                                         wait their turn at the back
//
// Every transaction changes _stack only through takeOff() and putOnTop(); checkState() holds
// after each one.

namespace {

constexpr int32_t kExitSound = 2;
constexpr double kPushDuration = 0.75;
constexpr double kFadeDuration = 0.2;
constexpr double kFadeInDuration = 0.4;

// A screen's transition type may name a direction instead of a kind of transition; such a screen
// can take part in a push with a neighbour whose type is the push itself.
bool isDirectionalSubtype(const std::string& type) {
    return type == kPFTransitionFromRight || type == kPFTransitionFromLeft ||
           type == kPFTransitionFromTop || type == kPFTransitionFromBottom;
}

bool physicalNetworkAvailable() { return pf::NetworkUtilities::isPhysicalNetworkAvailable(); }

}  // namespace

GXControllerStack::GXControllerStack() {
    setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    setAcceptsFocus(true);
}

GXControllerStack::~GXControllerStack() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // Screens leave from the top down. Each has lost its link and its place before wasPopped runs,
    // so its callback cannot reach the dying stack through stack().
    while (!_stack.empty()) {
        pf::Ref<GXController> top = _stack.back();
        top->setStack(nullptr);
        _stack.pop_back();
        top->wasPopped();
    }
}

// Requests.

void GXControllerStack::pushController(pf::Ref<GXController> controller) {
    if (!controller) return;
    // The substitution happens at the request, not when the record is carried out, so it judges
    // the network and the top screen as they are now.
    _addTransaction({TransactionType::Push, _checkSubstitutions(std::move(controller)), {}, {}});
}

void GXControllerStack::popController() {
    if (_stack.size() < 2) {
        // With fewer than two screens there is nothing to go back to; the plain Pop record handles
        // the last screen and the empty stack.
        _addTransaction({TransactionType::Pop, nullptr, {}, {}});
        return;
    }
    // The target is chosen here, from the stack as it stands at the request. With the network down
    // and [menu, A, B], where A needs the network, the search starts at index 1, passes A over and
    // pops to the menu at index 0.
    size_t below = _stack.size() - 2;
    if (physicalNetworkAvailable()) {
        popToController(_stack[below]);
        return;
    }
    // Screens that need the network are passed over while it is down; the root is the last
    // resort.
    for (size_t i = below + 1; i-- > 0;) {
        if (!_stack[i]->isNetworkDependent()) {
            popToController(_stack[i]);
            return;
        }
    }
    popToController(_stack.front());
}

void GXControllerStack::popToController(pf::Ref<GXController> controller) {
    if (!controller) return;
    _addTransaction({TransactionType::PopTo, std::move(controller), {}, {}});
}

void GXControllerStack::popToControllerOfClass(std::type_index type) {
    _addTransaction({TransactionType::PopToClass, nullptr, type, {}});
}

void GXControllerStack::popToControllerWithLabel(const std::string& label) {
    if (label.empty()) return;
    _addTransaction({TransactionType::PopToLabel, nullptr, {}, label});
}

void GXControllerStack::removeController(pf::Ref<GXController> controller) {
    if (!controller) return;
    _addTransaction({TransactionType::Remove, std::move(controller), {}, {}});
}

void GXControllerStack::swapController(pf::Ref<GXController> controller) {
    if (!controller) return;
    _addTransaction({TransactionType::Swap, _checkSubstitutions(std::move(controller)), {}, {}});
}

void GXControllerStack::replaceController(pf::Ref<GXController> controller, pf::Ref<GXController> replacement) {
    if (!controller || !replacement) return;
    Transaction transaction{TransactionType::Replace, std::move(controller), {}, {}};
    // Only the newcomer is checked for substitution; the outgoing screen has to stay the very
    // object that is on the stack, since it is found by identity.
    transaction.replacement = _checkSubstitutions(std::move(replacement));
    _addTransaction(std::move(transaction));
}

void GXControllerStack::replaceAllControllersWithController(pf::Ref<GXController> controller) {
    if (!controller) return;
    _addTransaction(
        {TransactionType::ReplaceAll, _checkSubstitutions(std::move(controller)), {}, {}});
}

void GXControllerStack::replaceControllersAboveLabelWithController(
    const std::string& label, pf::Ref<GXController> controller) {
    if (label.empty() || !controller) return;
    _addTransaction({TransactionType::ReplaceAboveLabel,
                     _checkSubstitutions(std::move(controller)), {}, label});
}

// Queries.

std::string GXControllerStack::accessibilityLabel() const {
    GXController* top = peekController();
    return top ? top->accessibilityLabel() : GXControl::accessibilityLabel();
}

GXController* GXControllerStack::peekController() const {
    return _stack.empty() ? nullptr : _stack.back().get();
}

GXController* GXControllerStack::rootController() const {
    return _stack.empty() ? nullptr : _stack.front().get();
}

std::vector<pf::Ref<GXController>> GXControllerStack::controllersLabeled(
    const std::string& label) const {
    std::vector<pf::Ref<GXController>> found;
    if (label.empty()) return found;
    // Walks from the bottom up, so the front of the result is the deepest match. Depth limiting
    // relies on this to drop the oldest place first.
    for (const auto& controller : _stack)
        if (controller->isLabelled(label)) found.push_back(controller);
    return found;
}

std::vector<pf::Ref<GXController>> GXControllerStack::controllersOfClass(
    std::type_index type) const {
    std::vector<pf::Ref<GXController>> found;
    // Compares the exact dynamic class; an instance of a subclass is not found.
    for (const auto& controller : _stack)
        if (std::type_index(typeid(*controller)) == type) found.push_back(controller);
    return found;
}

std::optional<std::string> GXControllerStack::stackPathForController(
    const GXController& controller) const {
    // Answers only for the screen whose identifier ends the path. With the path "main", "movies",
    // a controller identified as "movies" gets "main.movies" and one identified as "main" gets
    // nothing.
    if (_currentStackPath.empty() || _currentStackPath.back() != controller.identifier())
        return std::nullopt;
    std::string path;
    for (const auto& element : _currentStackPath) {
        if (!path.empty()) path += ".";
        path += element;
    }
    return path;
}

void GXControllerStack::updateStackPathForControllerPreviousIdentifier(
    GXController& controller, const std::optional<std::string>& previousIdentifier) {
    std::string identifier = controller.identifier();
    // Only the top screen can rename the end of the path; a buried screen or an empty new
    // identifier changes nothing.
    if (peekController() != &controller || identifier.empty()) return;
    // No previous identifier means the screen added nothing when it was put on top, so its element
    // is appended now. Otherwise the last element is exchanged, provided it is still the old
    // identifier.
    if (!previousIdentifier) {
        _currentStackPath.push_back(identifier);
        return;
    }
    if (!_currentStackPath.empty() && _currentStackPath.back() == *previousIdentifier)
        _currentStackPath.back() = identifier;
}

// Events and layout.

bool GXControllerStack::gxEventAction(GXEvent& event) {
    pf::Ref<GXControllerStack> protectedThis(this);
    // The controls, and through them the shown screen, may consume the button first.
    if (GXControl::gxEventAction(event)) return true;
    if (event.remoteAction() != kGXRemoteMenuButton) return false;
    // Learned and network remotes send a release after each press; only the press pops, so one
    // tap leaves one screen.
    if (event.value() != kGXEventValueButtonDown) return false;
    GXSoundHandler::playSound(kExitSound);
    popController();
    // The press counts as handled even if the top screen then refuses to leave.
    return true;
}

void GXControllerStack::layoutSubcontrols() {
    if (subviews().empty()) return;
    // Only the last subview is the current content, so only it follows the stack's size.
    subviews().back()->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

// The queue.

void GXControllerStack::_addTransaction(Transaction transaction) {
    _transactions.push_back(std::move(transaction));
    // A request from outside is carried out before this returns. One made during processing, say
    // from wasPushed, returns with the stack unchanged as yet, so its caller must not expect the
    // result at once.
    if (!_processingTransactions) _processTransactions();
}

void GXControllerStack::_processTransactions() {
    // A lifecycle callback may release the last outside reference to the stack while the queue is
    // running.
    pf::Ref<GXControllerStack> protectedThis(this);
    _processingTransactions = true;
    while (!_transactions.empty()) {
        // The copy keeps the record's controllers alive for the whole step, even after the stack
        // has dropped them.
        Transaction transaction = _transactions.front();
        carryOut(transaction);
        _transactions.pop_front();
        checkState();
    }
    _processingTransactions = false;
}

void GXControllerStack::carryOut(const Transaction& transaction) {
    const pf::Ref<GXController>& controller = transaction.controller;
    switch (transaction.type) {
    case TransactionType::Push: doPush(controller); break;
    case TransactionType::Pop: doPop(); break;
    case TransactionType::Swap: doSwap(controller); break;
    case TransactionType::PopTo: doPopTo(controller.get()); break;
    case TransactionType::PopToClass: {
        // Set for this kind of record by popToControllerOfClass; the other kinds leave it empty.
        std::type_index type = *transaction.cls;
        doPopToFirst([type](GXController& c) { return std::type_index(typeid(c)) == type; });
        break;
    }
    case TransactionType::PopToLabel: {
        const std::string& label = transaction.label;
        doPopToFirst([&label](GXController& c) { return c.isLabelled(label); });
        break;
    }
    case TransactionType::Remove: doRemove(controller); break;
    case TransactionType::ReplaceAll: doReplaceAll(controller); break;
    case TransactionType::ReplaceAboveLabel: doReplaceAboveLabel(transaction.label, controller); break;
    case TransactionType::Replace: doReplace(controller, transaction.replacement); break;
    }
}

// Transactions. T is the top when the transaction starts; T_old its transition type.

void GXControllerStack::doPush(const pf::Ref<GXController>& controller) {
    if (!controller) return;
    pf::Ref<GXController> top(peekController());
    // Read before anything moves, since the callbacks below may change what the old top would
    // answer.
    std::string oldTransition = top ? top->transitionType() : std::string();
    putOnTop(controller);
    // The old top hears that it is covered before the new one hears that it is shown; both calls
    // see the new screen already in place.
    if (top) top->wasBuried();
    controller->wasPushed();
    _setContentDirectionOldTransition(controller.get(), kPush, oldTransition);
    // Comes last, as it may queue the removal of an older screen, which then runs as a record of
    // its own.
    limitDepthFor(*controller);
}

void GXControllerStack::doPop() {
    pf::Ref<GXController> top(peekController());
    // Asked before the size is looked at, so a last screen that refuses to leave does not announce
    // bankruptcy either.
    if (!top || !top->canBeRemovedFromStack()) return;
    if (_stack.size() == 1) {
        // The last screen is not taken off; observers of the notification decide what to do.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            kGXControllerStackBankruptNotification, this);
        return;
    }
    std::string oldTransition = top->transitionType();
    takeOff(*top);
    pf::Ref<GXController> next(peekController());
    // The old top received wasPopped inside takeOff, so the screens hear of leaving first and
    // returning second.
    next->wasExhumed();
    _setContentDirectionOldTransition(next.get(), kPop, oldTransition);
}

void GXControllerStack::doSwap(const pf::Ref<GXController>& controller) {
    if (!controller) return;
    pf::Ref<GXController> top(peekController());
    if (!top || !top->canBeRemovedFromStack()) {
        // A top that must stay is covered instead, as in an ordinary push; an empty stack takes
        // the same way.
        doPush(controller);
        return;
    }
    std::string oldTransition = top->transitionType();
    // The screen underneath is uncovered only for a moment and is not told, so it gets neither
    // wasExhumed nor wasBuried.
    takeOff(*top);
    putOnTop(controller);
    controller->wasPushed();
    _setContentDirectionOldTransition(controller.get(), kReplace, oldTransition);
    limitDepthFor(*controller);
}

// Takes screens off until the target is on top. For [menu, A, B, C] with target B, C goes and the
// loop stops at B. If B needs the network and it is down, B goes too, then A, and the menu stays
// because it refuses to leave and works offline. A target no longer on the stack is never met, so
// the loop ends at a screen that refuses or at the empty stack.
void GXControllerStack::doPopTo(GXController* target) {
    pf::Ref<GXController> top(peekController());
    if (!top || top.get() == target || !top->canBeRemovedFromStack()) return;
    // A target found by doPopToFirst may be held by the stack alone, so it is kept alive in case
    // it is taken off as well.
    pf::Ref<GXController> protectedTarget(target);
    std::string oldTransition = top->transitionType();
    takeOff(*top);
    bool physical = physicalNetworkAvailable();
    while (!_stack.empty()) {
        pf::Ref<GXController> next(peekController());
        bool passOver = next.get() != target && next->canBeRemovedFromStack();
        // A screen that cannot work without the network goes even if it is the target or refuses
        // removal.
        bool unreachable = next->isNetworkDependent() && !physical;
        if (!passOver && !unreachable) break;
        takeOff(*next);
    }
    pf::Ref<GXController> shown(peekController());
    // Only the screen finally shown is exhumed; those passed on the way just receive wasPopped.
    // The shown screen is null if the stack ran empty.
    _setContentDirectionOldTransition(shown.get(), kPop, oldTransition);
    if (shown) shown->wasExhumed();
}

void GXControllerStack::doPopToFirst(const std::function<bool(GXController&)>& matches) {
    bool physical = physicalNetworkAvailable();
    // Searches from the top, so the nearest match wins. Matches that need a missing network are
    // skipped in favour of deeper ones. If the match is already on top, or there is none, nothing
    // changes.
    for (size_t i = _stack.size(); i-- > 0;) {
        GXController& candidate = *_stack[i];
        if (!matches(candidate)) continue;
        if (candidate.isNetworkDependent() && !physical) continue;
        doPopTo(&candidate);
        return;
    }
}

void GXControllerStack::doRemove(const pf::Ref<GXController>& controller) {
    pf::Ref<GXController> top(peekController());
    // The top is asked even when a screen below it is to be removed: while the top refuses, the
    // stack is left as it is.
    if (!controller || !top || !top->canBeRemovedFromStack()) return;
    if (controller == top) {
        // Removing the top is an ordinary pop, with its transition, wasExhumed for the next screen
        // and the notification for the last one.
        doPop();
        return;
    }
    auto it = std::find(_stack.begin(), _stack.end(), controller);
    if (it == _stack.end() || !(*it)->canBeRemovedFromStack()) return;
    // A buried screen leaves without a transition, because the shown screen stays the same.
    takeOff(*controller);
}

void GXControllerStack::doReplace(const pf::Ref<GXController>& controller, const pf::Ref<GXController>& replacement) {
    auto it = std::find(_stack.begin(), _stack.end(), controller);
    if (it == _stack.end() || !replacement || !controller->canBeRemovedFromStack()) return;
    if (controller.get() == peekController()) {
        // On top, the exchange is visible and needs the transition and depth limiting of a swap.
        doSwap(replacement);
        return;
    }
    // Below the top the newcomer takes over the same slot, so the order of the other screens and
    // the shown content do not change.
    const size_t index = size_t(it - _stack.begin());
    controller->setStack(nullptr);
    _stack[index] = replacement;
    replacement->setStack(this);
    controller->wasPopped();
    replacement->wasPushed();
    // The newcomer gets both calls, pushed and then buried, so that it knows it is on the stack
    // but covered.
    replacement->wasBuried();
}

// For [menu, A, B] with a menu that refuses to leave, replacing all with X takes off B and A and
// gives [menu, X]. A refusing screen further up stops the clearing there, and all below it stay
// too.
void GXControllerStack::doReplaceAll(const pf::Ref<GXController>& controller) {
    if (!controller) return;
    pf::Ref<GXController> top(peekController());
    std::string oldTransition = top ? top->transitionType() : std::string();
    // A top that refuses to leave is covered instead of replaced. A root that refuses (the main
    // menu) is simply kept under the new screen and told nothing.
    if (top && !top->canBeRemovedFromStack() && _stack.size() > 1) {
        doPush(controller);
        return;
    }
    while (!_stack.empty() && _stack.back()->canBeRemovedFromStack()) takeOff(*_stack.back());
    // The screen that refused to leave may be the requested one itself. It is then uncovered like
    // the target of a pop rather than put on the stack twice.
    if (peekController() == controller.get()) {
        _setContentDirectionOldTransition(controller.get(), kPop, oldTransition);
        controller->wasExhumed();
        return;
    }
    putOnTop(controller);
    controller->wasPushed();
    _setContentDirectionOldTransition(controller.get(), kReplace, oldTransition);
}

void GXControllerStack::doReplaceAboveLabel(const std::string& label,
                                            const pf::Ref<GXController>& controller) {
    if (label.empty() || !controller) return;
    pf::Ref<GXController> top(peekController());
    std::string oldTransition = top ? top->transitionType() : std::string();
    GXController* mark = nullptr;
    // Finds the topmost labelled screen. For [menu, list, detail, player] with the label on the
    // list, the player and the detail go and the new screen lands on the list. Without a match the
    // mark stays null, and the clearing stops only at a screen that refuses or at the empty stack.
    for (size_t i = _stack.size(); i-- > 0 && !mark;)
        if (_stack[i]->isLabelled(label)) mark = _stack[i].get();
    while (!_stack.empty() && _stack.back().get() != mark && _stack.back()->canBeRemovedFromStack())
        takeOff(*_stack.back());
    putOnTop(controller);
    controller->wasPushed();
    _setContentDirectionOldTransition(controller.get(), kReplace, oldTransition);
}

// Steps shared by the transactions.

void GXControllerStack::_removeAllControllersForTesting() {
    // Works on the stack directly, outside the queue, and does not ask the screens whether they
    // may be removed.
    pf::Ref<GXControllerStack> protectedThis(this);
    while (!_stack.empty()) takeOff(*_stack.back());
    _setContentDirectionOldTransition(nullptr, kPop, {});
}

// The controller must be on this stack, as the erase relies on finding it. Callers pass references
// into _stack itself, so the screen is held here until its last callback has returned.
void GXControllerStack::takeOff(GXController& controller) {
    pf::Ref<GXController> protectedController(&controller);
    // Determined before the erase, after which another screen is on top.
    const bool wasTop = peekController() == &controller;
    if (wasTop && !_currentStackPath.empty() && _currentStackPath.back() == controller.identifier())
        _currentStackPath.pop_back();
    controller.setStack(nullptr);
    _stack.erase(std::find(_stack.begin(), _stack.end(), protectedController));
    // A screen taken from below the top leaves the path of those that remain.
    if (!wasTop) {
        // Rebuilt from the screens that remain, since a screen without an identifier has no
        // element and positions in the path therefore need not match those in the stack.
        _currentStackPath.clear();
        for (const auto& remaining : _stack)
            if (!remaining->identifier().empty()) _currentStackPath.push_back(remaining->identifier());
    }
    // Last, once the link, the stack and the path agree again, so the callback can query the stack
    // or queue requests.
    controller.wasPopped();
}

// Does only the bookkeeping; the callers decide which lifecycle calls follow and when.
void GXControllerStack::putOnTop(const pf::Ref<GXController>& controller) {
    controller->setStack(this);
    std::string identifier = controller->identifier();
    // Screens without an identifier add nothing, so the path may be shorter than the stack.
    if (!identifier.empty()) _currentStackPath.push_back(identifier);
    _stack.push_back(controller);
}

void GXControllerStack::limitDepthFor(GXController& controller) {
    if (!controller.depthLimited()) return;
    std::string label = controller.depthLimitLabel();
    if (label.empty()) label = kGXStackDepthLimitedLabel;
    // The label is stored on the screen itself, so that later pushes count it as well.
    controller.addLabel(label);
    std::vector<pf::Ref<GXController>> labelled = controllersLabeled(label);
    int32_t limit = controller.maxDepthLimit() == 0 ? 3 : controller.maxDepthLimit();
    // With a limit of 0, which stands for 3, the fourth labelled screen makes the count 4 and the
    // deepest one is queued for removal. This runs inside a record, so the removal waits its turn,
    // and doRemove still lets the screens refuse.
    if (labelled.size() > size_t(std::max(limit, 0))) removeController(labelled.front());
}

// Shows the given screen, or nothing for null, and sets up the animation for the change. The
// direction tells whether the stack grew, shrank or exchanged its top.
void GXControllerStack::_setContentDirectionOldTransition(GXController* controller, int direction,
                                                          const std::string& oldTransition) {
    pf::Ref<GXControllerStack> protectedThis(this);
    pf::Ref<GXController> shown(controller);
    if (shown) shown->setFrame({0, 0, bounds().size.width, bounds().size.height});
    if (!pf::Transaction::disableActions()) {
        std::string newTransition = shown ? shown->transitionType() : std::string();
        // A push needs one screen of type push and another that is push or a direction: push over
        // fromRight slides, while two directions, or push with fade, only fade. A replacement
        // fades whatever the types are.
        bool push = direction != kReplace &&
                    ((newTransition == kPFTransitionPush &&
                      (isDirectionalSubtype(oldTransition) || oldTransition == kPFTransitionPush)) ||
                     (isDirectionalSubtype(newTransition) && oldTransition == kPFTransitionPush));
        auto transition = pf::TransitionAnimation::animation();
        pf::Value actions = this->actions();
        if (push) {
            transition->setType(kPFTransitionPush);
            // Going back runs the opposite way: a new screen enters from the bottom, an uncovered
            // one from the top.
            transition->setSubtype(direction == kPush ? kPFTransitionFromBottom : kPFTransitionFromTop);
            transition->setTimingFunction(
                pf::TimingFunction::withControlPoints(0.198, 0.595, 0, 0.9975));
            transition->setDuration(kPushDuration);
        } else {
            transition->setType(kPFTransitionFade);
            transition->setDuration(kFadeDuration);
            if (shown) {
                auto fadeIn = pf::KeyframeAnimation::animationWithKeyPath("opacity");
                // The screen stays invisible for the first half of 0.4 s, that is the 0.2 s in
                // which the old content fades, and then rises to full opacity by the end.
                fadeIn->setValues(pf::Value::array({0.0, 0.0, 1.0}));
                fadeIn->setKeyTimes({0, 0.5, 1});
                fadeIn->setDuration(kFadeInDuration);
                shown->layer()->addAnimationForKey(fadeIn, "StackTransitionIn");
            }
        }
        actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(transition)), "sublayers");
        // Installed before the controls change below, since it is that change of the sublayers
        // which is to be animated.
        setActions(std::move(actions));
    }
    // With a host set, the screen goes into the host instead of becoming the stack's own child.
    // The host is also given null when nothing is left to show.
    if (_controlHost) {
        _controlHost->hostControl(shown.get());
        return;
    }
    if (shown)
        setControls({shown});
    else
        setControls({});
}

// Returns the screen that is really to be shown. Sign-in is settled first and the network second,
// so a sign-in screen that needs the network can itself end up behind the alert.
pf::Ref<GXController> GXControllerStack::_checkSubstitutions(pf::Ref<GXController> controller) {
    pf::Ref<GXController> result = controller;
    if (auto* secure = dynamic_cast<GXSecureResource*>(controller.get())) {
        pf::IRef<GXAuthenticatorInterface> authenticator = secure->secureResourceAuthenticator();
        // Without an authenticator, or if it makes no screen, the requested controller goes
        // through as it is.
        pf::Ref<GXAuthenticationController> signIn =
            authenticator ? authenticator->makeAuthenticationController() : nullptr;
        // The sign-in screen pushes the controller it signed in for; that push must not bring
        // up a second sign-in screen for it.
        auto* shownSignIn = dynamic_cast<GXAuthenticationController*>(peekController());
        // Compares the very object, so a different protected screen requested during a sign-in
        // still gets its own.
        bool alreadySigningIn = shownSignIn && shownSignIn->authenticatingController() == controller.get();
        if (signIn && !alreadySigningIn) {
            signIn->setAuthenticatingController(controller);
            result = signIn;
        }
    }
    // Needs both a physical link and working internet, which is stricter than the pops, which look
    // at the physical link alone.
    if (result->isNetworkDependent() && (!pf::NetworkUtilities::isPhysicalNetworkAvailable() ||
                                         !pf::NetworkUtilities::isInternetAvailable())) {
        auto alert = GXNetworkAlertController::networkAvailabilityAlertController();
        pf::Weak<GXControllerStack> weakThis(this);
        // The block holds the screen it stands for (the alert owns the block, nothing holds
        // the alert back), and the stack only weakly.
        alert->registerNetworkRecoveryBlock([weakThis, result] {
            // Goes through pushController again, so the network is checked anew and a fresh alert
            // appears if it has failed in the meantime.
            if (auto stack = weakThis.strongRef()) stack->pushController(result);
        });
        return alert;
    }
    return result;
}

void GXControllerStack::checkState() const {
#ifndef NDEBUG
    // Checked in debug builds only: every screen on the stack links back to it, and the path never
    // has more elements than there are screens.
    for (const auto& controller : _stack) PF_DCHECK(controller->stack() == this);
    PF_DCHECK(_currentStackPath.size() <= _stack.size());
#endif
}
