/*
 * Keeps a process-wide registry of named machines and drives each one through handler tables keyed
 * by state and event. A post adds a tuple to the queue under the machine's lock; an immediate
 * machine then calls processNextEvent itself, while a queued one leaves that to a repeating timer
 * on its run loop. processNextEvent picks the handler, runs it under the lock and stores the state
 * it returns, then announces a change with the lock released. The lock is recursive, so a handler
 * can post to, purge or query its own machine.
 */
#include "ui/core/foundation/GXStateMachine.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <set>

namespace {

constexpr const char* kComponent = "GXStateMachine";
// In seconds, and one event goes per tick: three events posted together need three ticks, about
// 0.03 s, to drain.
constexpr double kQueuedTickInterval = 0.01;

// Holds strong references, so a registered machine stays alive until it is deregistered or another
// one takes its name.
struct Registry {
    std::mutex lock;
    std::map<std::string, pf::Ref<GXStateMachine>> machines;
};

// Allocated once and never destroyed, so a lookup during static destruction at exit still finds a
// live map and mutex.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

std::string stateText(const std::optional<std::string>& state) { return state ? *state : "(null)"; }

}  // namespace

GXStateMachine::GXStateMachine(std::string name, std::optional<std::string> initialState,
                               bool immediateMode)
    : _immediate(immediateMode), _currentState(std::move(initialState)), _name(std::move(name)) {
    if (!_immediate) _runloop = pf::RunLoop::current();
}

GXStateMachine::~GXStateMachine() {
    std::lock_guard lock(_lock);
    _shouldProcessEvents = false;
    _events.clear();
}

void GXStateMachine::registerStateMachine(const pf::Ref<GXStateMachine>& machine) {
    if (!machine) return;
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    r.machines[machine->name()] = machine;
}

void GXStateMachine::deregisterStateMachine(const pf::Ref<GXStateMachine>& machine) {
    if (!machine) return;
    Registry& r = registry();
    pf::Ref<GXStateMachine> removed;
    {
        std::lock_guard lock(r.lock);
        // Done whether or not the name is found below, so the given machine loses its pending
        // events and handlers in either case.
        machine->purgeEventQueue();
        machine->deregisterHandlers();
        auto it = r.machines.find(machine->name());
        if (it != r.machines.end()) {
            removed = std::move(it->second);
            r.machines.erase(it);
        }
    }
    // `removed` may be the last reference; it goes after the registry lock is released.
}

pf::Ref<GXStateMachine> GXStateMachine::stateMachineWithName(const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    auto it = r.machines.find(name);
    return it == r.machines.end() ? nullptr : it->second;
}

void GXStateMachine::postEvent(const std::string& event) {
    postEventWithContextUserInfo(event, pf::Value(), pf::Value());
}

void GXStateMachine::postEventWithContext(const std::string& event, pf::Value context) {
    postEventWithContextUserInfo(event, std::move(context), pf::Value());
}

void GXStateMachine::postEventWithContextUserInfo(const std::string& event, pf::Value context,
                                                  pf::Value userInfo) {
    // A handler or observer may drop the last outside reference; this one keeps the machine alive
    // until the loop below is done.
    pf::Ref<GXStateMachine> protectedThis(this);
    {
        std::lock_guard lock(_lock);
        // Only new posts are turned away here; events already in the queue are still processed
        // after this has been switched off.
        if (!_shouldProcessEvents) return;
        // The event being handled stays at the front of the queue until its handler returns, so a
        // post from that handler finds the queue non-empty. It is gone by the time the entry
        // handler runs.
        if (!_events.empty() && _immediate && _ignoreRecursiveEvents) {
            _KRXLog(5, kComponent,
                    "Event [%@] posted to state machine [%@] while processing an event, ignored",
                    event, _name);
            return;
        }
        if (!_immediate && !_timer) {
            if (pf::Ref<pf::RunLoop> loop = _runloop.strongRef()) {
                // The timer holds the machine strongly: a queued machine lives until drained.
                _timer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(
                    kQueuedTickInterval, true,
                    [protectedThis](pf::Timer*) { protectedThis->drainTimerFired(); });
                loop->addTimer(_timer.get(), pf::kRunLoopCommonModes);
            }
        }
        _events.push_back(pf::make<GXStateMachineEventTuple>(event, std::move(context),
                                                             std::move(userInfo)));
        if (!_immediate) return;
        // Other threads wait at the lock while a handler runs, so only the handler's own thread
        // gets here with the flag set.
        if (_handlingEvent) {
            // Posted from inside one of our own event handlers: the post running that handler
            // processes it once the current event is finished.
            ++_deferredPosts;
            return;
        }
    }
    processNextEvent();
    // Each deferred post is owed one call. If a handler queues B and the entry handler then posts
    // C, that inner post handles B, takes the count from 1 to 0 and handles C, so the order of
    // posting holds and this outer loop finds nothing left.
    for (;;) {
        {
            std::lock_guard lock(_lock);
            if (_deferredPosts == 0) return;
            --_deferredPosts;
        }
        processNextEvent();
    }
}

void GXStateMachine::drainTimerFired() { processNextEvent(); }

void GXStateMachine::purgeEventQueue() {
    std::lock_guard lock(_lock);
    _events.clear();
}

// Tries the exact pair, then the event's default, then falls back to a handler that logs and keeps
// the state. The result is a copy, so a handler may replace or remove its own registration while
// it runs. Reads _currentState, so the caller must hold the lock.
GXStateMachine::EventHandler GXStateMachine::handlerForEvent(const std::string& event) {
    if (_currentState) {
        auto table = _handlers.find(*_currentState);
        if (table != _handlers.end()) {
            auto handler = table->second.find(event);
            if (handler != table->second.end()) return handler->second;
        }
    }
    auto fallback = _defaultHandlers.find(event);
    if (fallback != _defaultHandlers.end()) {
        _KRXLog(5, kComponent, "State machine [%@] using default handler for event [%@]", _name, event);
        return fallback->second;
    }
    return [](GXStateMachine& machine, const std::string& event, const pf::Value&,
              const pf::Value&) -> std::optional<std::string> {
        _KRXLog(5, kComponent, "No handler for machine [%@] on state [%@] for event [%@], state is unchanged",
                machine.description(), stateText(machine._currentState), event);
        return machine._currentState;
    };
}

void GXStateMachine::processNextEvent() {
    pf::Ref<GXStateMachine> protectedThis(this);
    bool changed = false;
    pf::Value notificationInfo;
    EntryHandler entryHandler;
    std::optional<std::string> oldState;
    std::optional<std::string> newState;
    std::string eventName;
    {
        std::lock_guard lock(_lock);
        // A handler that purges the queue can leave deferred posts counted with no event behind
        // them; their calls end here.
        if (_events.empty()) return;
        pf::Ref<GXStateMachineEventTuple> tuple = _events.front();
        EventHandler handler = handlerForEvent(tuple->event());
        _KRXLog(5, kComponent, "State machine [%@] calling handler on event [%@]", _name, tuple->event());
        oldState = _currentState;
        eventName = tuple->event();

        _handlingEvent = true;
        // The old state is still current while the handler runs, so currentState() called inside
        // it gives the state being left.
        std::optional<std::string> next = handler(*this, tuple->event(), tuple->context(), tuple->userInfo());
        _handlingEvent = false;

        // Returning the current state, or nullopt when there is none, is no transition: no
        // notification goes out and the entry handler does not run again.
        if (next == _currentState) {
            _KRXLog(5, kComponent, "State machine [%@] remaining at state [%@] on event [%@]", _name,
                    stateText(_currentState), tuple->event());
        } else {
            notificationInfo = pf::Value::dictionary();
            // Missing states and a null context get no key: a machine that started without a state
            // first announces a new state but no old one.
            if (_currentState) notificationInfo.setObjectForKey(*_currentState, GXStateMachineOldState);
            if (next) notificationInfo.setObjectForKey(*next, GXStateMachineNewState);
            if (!tuple->context().isNull())
                notificationInfo.setObjectForKey(tuple->context(), GXStateMachineContext);
            _KRXLog(5, kComponent, "State machine [%@] transitioned from [%@] to [%@] on event [%@]",
                    _name, stateText(_currentState), stateText(next), tuple->event());
            _currentState = next;
            if (next) {
                auto entry = _stateEntryHandlers.find(*next);
                if (entry != _stateEntryHandlers.end()) entryHandler = entry->second;
            }
            changed = true;
        }
        // Kept for didProcessEvent, since another post may change _currentState as soon as the
        // lock is released.
        newState = _currentState;

        // The tuple is still the oldest entry unless a handler purged the queue.
        if (!_events.empty() && _events.front() == tuple) _events.erase(_events.begin());
        // The timer's block holds the machine and the machine holds the timer; dropping the timer
        // with the last event breaks that cycle, and the next post makes a new one.
        if (_events.empty() && !_immediate && _timer) {
            _timer->invalidate();
            _timer = nullptr;
        }
    }
    // On an immediate machine, a post from an observer or the entry handler is processed right
    // here, nested. That event's didProcessEvent therefore comes before the one for the current
    // event.
    if (changed) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXStateMachineStateChanged, this, notificationInfo);
        if (entryHandler) entryHandler(*this);
    }
    didProcessEvent(oldState, eventName, newState);
}

void GXStateMachine::registerHandlerForEventOnStateWithBlock(const std::string& event,
                                                             const std::string& state,
                                                             EventHandler handler) {
    if (event.empty() || state.empty()) return;
    // Creates the state's table even when only removing, so logUnhandledEvents counts the state
    // from then on.
    auto& table = _handlers[state];
    if (handler)
        table[event] = std::move(handler);
    else
        table.erase(event);
}

void GXStateMachine::registerHandlerForEventOnStatesWithBlock(const std::string& event,
                                                              const std::vector<std::string>& states,
                                                              EventHandler handler) {
    for (const auto& state : states) registerHandlerForEventOnStateWithBlock(event, state, handler);
}

void GXStateMachine::registerDefaultHandlerForEventWithBlock(const std::string& event,
                                                             EventHandler handler) {
    if (event.empty()) return;
    if (handler)
        _defaultHandlers[event] = std::move(handler);
    else
        _defaultHandlers.erase(event);
}

void GXStateMachine::registerTransitionFromStateOnEventToState(const std::string& fromState,
                                                               const std::string& event,
                                                               const std::string& toState) {
    // The target is checked here because the handler below returns it unchanged, and an empty
    // string would become a state of its own, unlike nullopt.
    if (fromState.empty() || event.empty() || toState.empty()) return;
    registerHandlerForEventOnStateWithBlock(
        event, fromState,
        [toState](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&)
            -> std::optional<std::string> { return toState; });
}

void GXStateMachine::registerHandlerForStateWithBlock(const std::string& state, EntryHandler handler) {
    if (state.empty()) return;
    if (handler)
        _stateEntryHandlers[state] = std::move(handler);
    else
        _stateEntryHandlers.erase(state);
}

void GXStateMachine::deregisterHandlers() {
    _defaultHandlers.clear();
    _handlers.clear();
    _stateEntryHandlers.clear();
}

// Knows only states that have a handler table, not those that are merely targets or have just an
// entry handler. With handlers for (A, go) and (B, stop) and no defaults, it reports go for B and
// stop for A.
void GXStateMachine::logUnhandledEvents() const {
    std::set<std::string> events;  // std::set sorts by plain comparison
    for (const auto& [state, table] : _handlers)
        for (const auto& [event, handler] : table) events.insert(event);
    for (const auto& [event, handler] : _defaultHandlers) events.insert(event);
    for (const auto& event : events) {
        for (const auto& [state, table] : _handlers) {  // std::map: sorted states
            if (table.count(event) || _defaultHandlers.count(event)) continue;
            _KRXLog(5, kComponent, "[%@] is unhandled for [%@]", event, state);
        }
    }
}

// Called from another thread, this waits for a running event handler to finish.
std::optional<std::string> GXStateMachine::currentState() const {
    std::lock_guard lock(_lock);
    return _currentState;
}

bool GXStateMachine::shouldProcessEvents() const {
    std::lock_guard lock(_lock);
    return _shouldProcessEvents;
}

void GXStateMachine::setShouldProcessEvents(bool process) {
    std::lock_guard lock(_lock);
    _shouldProcessEvents = process;
}

bool GXStateMachine::ignoreRecursiveEvents() const {
    std::lock_guard lock(_lock);
    return _ignoreRecursiveEvents;
}

void GXStateMachine::setIgnoreRecursiveEvents(bool ignore) {
    std::lock_guard lock(_lock);
    _ignoreRecursiveEvents = ignore;
}

std::string GXStateMachine::description() const { return "<GXStateMachine: " + _name + ">"; }
