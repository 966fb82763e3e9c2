#pragma once

#include <cstdint>
#include <set>

namespace duzuraz::util {

// Publishes library events (registration, deregistration) to the listeners of each code.
class EventDispatcher {
public:
    enum Event : int32_t { Registered = 0, Deregistered = 1 };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void receive(Event event) = 0;
    };

    static void listen(Listener* listener, Event event);
    static void listen(Listener* listener, const std::set<Event>& events);
    static void ignore(Listener* listener, Event event);
    static void ignore(Listener* listener, const std::set<Event>& events);
    // Calls every listener of `event` on this thread, with the dispatcher's (re-entrant) lock
    // held; listeners added or removed meanwhile take effect from the next publication.
    static void publish(Event event);
};

}  // namespace duzuraz::util
