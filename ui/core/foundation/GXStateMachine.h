#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXStateMachineEventTuple.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class RunLoop;
class Timer;
}  // namespace pf

// Notification posted on every change of state; object: the machine.
inline constexpr const char* GXStateMachineStateChanged = "GXStateMachineStateChanged";
inline constexpr const char* GXStateMachineOldState = "GXStateMachineOldState";
inline constexpr const char* GXStateMachineNewState = "GXStateMachineNewState";
inline constexpr const char* GXStateMachineContext = "GXStateMachineContext";

// A state machine with string states and events. Behaviour is attached as handlers, one per
// (state, event) pair, with per-event defaults and per-state entry handlers.
//
//   post ──▶ queue ──▶ process next event (under the machine's lock):
//                        handler(state, event) ─▶ next state
//                        same state:  "remaining at state" line
//                        other state: "transitioned" line, becomes current
//                      then, unlocked: "GXStateMachineStateChanged", entry handler of the new state
//
// An immediate machine processes each event at once on the posting thread. A post made from
// inside one of the machine's own event handlers is only queued and processed by the outer post
// once the current event is finished, so no event is ever handled twice; a post from an entry
// handler runs at once. A queued machine processes one event per 0.01 s tick of a timer on the
// run loop of the thread that created it.
class GXStateMachine : public pf::Object {
public:
    // Returns the next state; nullopt leaves the machine without a state.
    using EventHandler = std::function<std::optional<std::string>(
        GXStateMachine& machine, const std::string& event, const pf::Value& context,
        const pf::Value& userInfo)>;
    using EntryHandler = std::function<void(GXStateMachine& machine)>;

    GXStateMachine(std::string name, std::optional<std::string> initialState, bool immediateMode);

    // The process-wide registry by name.
    static void registerStateMachine(const pf::Ref<GXStateMachine>& machine);
    static void deregisterStateMachine(const pf::Ref<GXStateMachine>& machine);
    static pf::Ref<GXStateMachine> stateMachineWithName(const std::string& name);

    void postEvent(const std::string& event);
    void postEventWithContext(const std::string& event, pf::Value context);
    void postEventWithContextUserInfo(const std::string& event, pf::Value context, pf::Value userInfo);
    void purgeEventQueue();

    // Registration takes no lock: register before events flow. An empty handler removes.
    void registerHandlerForEventOnStateWithBlock(const std::string& event, const std::string& state,
                                                 EventHandler handler);
    void registerHandlerForEventOnStatesWithBlock(const std::string& event,
                                                  const std::vector<std::string>& states,
                                                  EventHandler handler);
    void registerDefaultHandlerForEventWithBlock(const std::string& event, EventHandler handler);
    void registerTransitionFromStateOnEventToState(const std::string& fromState,
                                                   const std::string& event,
                                                   const std::string& toState);
    void registerHandlerForStateWithBlock(const std::string& state, EntryHandler handler);
    void deregisterHandlers();
    // Writes "[event] is unhandled for [state]" for every pair no handler or default covers.
    void logUnhandledEvents() const;

    std::optional<std::string> currentState() const;
    const std::string& name() const { return _name; }
    bool immediate() const { return _immediate; }
    bool shouldProcessEvents() const;
    void setShouldProcessEvents(bool process);
    bool ignoreRecursiveEvents() const;
    void setIgnoreRecursiveEvents(bool ignore);

    std::string description() const override;

protected:
    ~GXStateMachine() override;
    // After each event, unlocked, once the new state is current (and announced, and entered):
    // a post from here is processed at once.
    virtual void didProcessEvent(const std::optional<std::string>& oldState, const std::string& event,
                                 const std::optional<std::string>& newState) {
        (void)oldState, (void)event, (void)newState;
    }

private:
    void processNextEvent();
    EventHandler handlerForEvent(const std::string& event);
    void drainTimerFired();

    // The run loop of the creating thread; recorded only for queued machines.
    pf::Weak<pf::RunLoop> _runloop;
    pf::Ref<pf::Timer> _timer;
    std::vector<pf::Ref<GXStateMachineEventTuple>> _events;
    std::map<std::string, std::map<std::string, EventHandler>> _handlers;
    std::map<std::string, EventHandler> _defaultHandlers;
    std::map<std::string, EntryHandler> _stateEntryHandlers;
    bool _shouldProcessEvents = true;
    const bool _immediate;
    bool _ignoreRecursiveEvents = false;
    std::optional<std::string> _currentState;
    const std::string _name;

    // The machine's lock: guards the queue and is held while an event handler runs.
    mutable std::recursive_mutex _lock;
    // Set while an event handler runs; a post that finds it set comes from that handler.
    bool _handlingEvent = false;
    // Posts made from inside a handler, whose processing the outer post owes them.
    int _deferredPosts = 0;
};
