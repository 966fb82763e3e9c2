#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"

#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace duzuraz::util {

namespace {

using ListenerList = std::vector<EventDispatcher::Listener*>;

struct State {
    DURAdiroz::Mutex mutex;
    // Lists are replaced, never changed in place, so a publication keeps walking the list it
    // started with.
    std::map<int32_t, std::shared_ptr<const ListenerList>> listeners;
};

State& state() {
    static State* instance = new State;  // lives to the end of the process: listeners may go late
    return *instance;
}

}  // namespace

void EventDispatcher::listen(Listener* listener, Event event) {
    State& s = state();
    DURAdiroz::ScopedLock guard(s.mutex);
    auto& list = s.listeners[event];
    if (list && std::find(list->begin(), list->end(), listener) != list->end()) return;
    auto updated = list ? std::make_shared<ListenerList>(*list) : std::make_shared<ListenerList>();
    updated->push_back(listener);
    list = std::move(updated);
}

void EventDispatcher::listen(Listener* listener, const std::set<Event>& events) {
    for (Event event : events) listen(listener, event);
}

void EventDispatcher::ignore(Listener* listener, Event event) {
    State& s = state();
    DURAdiroz::ScopedLock guard(s.mutex);
    auto it = s.listeners.find(event);
    if (it == s.listeners.end()) return;
    auto updated = std::make_shared<ListenerList>(*it->second);
    updated->erase(std::remove(updated->begin(), updated->end(), listener), updated->end());
    if (updated->empty())
        s.listeners.erase(it);
    else
        it->second = std::move(updated);
}

void EventDispatcher::ignore(Listener* listener, const std::set<Event>& events) {
    for (Event event : events) ignore(listener, event);
}

void EventDispatcher::publish(Event event) {
    State& s = state();
    DURAdiroz::ScopedLock guard(s.mutex);
    auto it = s.listeners.find(event);
    if (it == s.listeners.end()) return;
    const std::shared_ptr<const ListenerList> list = it->second;
    for (Listener* listener : *list) listener->receive(event);
}

}  // namespace duzuraz::util
