#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/hid/Forward.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

class RunLoop;

// One connection to the HID event system. Its callback runs only on the run loop it is scheduled
// on, in the mode given, with the events in the order they arrived; events that arrive before it
// is scheduled are not kept for it.
class HIDEventSystemClient final : public Object {
public:
    using EventCallback = std::function<void(const HIDEvent& event)>;

    // A client of the process's event system; null when the event system is off.
    static Ref<HIDEventSystemClient> create();
    // A client of a given event system (tests and tools make their own); null without one.
    static Ref<HIDEventSystemClient> createWithEventSystem(const Ref<HIDEventSystem>& system);

    void registerEventCallback(EventCallback callback);
    void scheduleWithRunLoop(const Ref<RunLoop>& runLoop, const std::string& mode);
    void setMatching(const Value& matching);
    // The services whose "PrimaryUsagePage" and "PrimaryUsage" equal the matching dictionary's
    // (every service when no dictionary is set; a key the dictionary leaves out is not compared).
    std::vector<Ref<HIDServiceClient>> copyServices();

    const Ref<HIDEventSystem>& eventSystem() const { return _system; }

private:
    explicit HIDEventSystemClient(Ref<HIDEventSystem> system);
    ~HIDEventSystemClient() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    friend class HIDEventSystem;
    void enqueue(const HIDEvent& event);
    void deliver(const HIDEvent& event);

    const Ref<HIDEventSystem> _system;
    std::mutex _mutex;
    EventCallback _callback;
    Ref<RunLoop> _runLoop;
    std::string _mode;
    Value _matching;
};

}  // namespace pf
