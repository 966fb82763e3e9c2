/*
 * Receives events from any thread and passes them to one callback on the client's run loop.
 * enqueue posts an event to the scheduled loop, and deliver later runs there and calls the
 * callback. The mutex guards the settings and is released before calls to other objects. The
 * matching dictionary narrows copyServices alone; it doesn't filter events.
 */
#include "platform/hid/HIDEventSystemClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/hid/HIDEvent.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/HIDServiceClient.h"

namespace pf {

Ref<HIDEventSystemClient> HIDEventSystemClient::create() { return createWithEventSystem(HIDEventSystem::shared()); }

Ref<HIDEventSystemClient> HIDEventSystemClient::createWithEventSystem(const Ref<HIDEventSystem>& system) {
    if (!system) return nullptr;
    auto client = make<HIDEventSystemClient>(system);
    // Registered only once it is fully constructed, since another thread may dispatch to it at
    // once.
    system->addClient(client.get());
    return client;
}

HIDEventSystemClient::HIDEventSystemClient(Ref<HIDEventSystem> system) : _system(std::move(system)) {}

HIDEventSystemClient::~HIDEventSystemClient() = default;

void HIDEventSystemClient::registerEventCallback(EventCallback callback) {
    std::lock_guard lock(_mutex);
    _callback = std::move(callback);
}

// Loop and mode change under one lock, so enqueue never sees one without the other. Events already
// posted stay with the earlier loop, and a null loop makes later events be dropped.
void HIDEventSystemClient::scheduleWithRunLoop(const Ref<RunLoop>& runLoop, const std::string& mode) {
    std::lock_guard lock(_mutex);
    _runLoop = runLoop;
    _mode = mode;
}

void HIDEventSystemClient::setMatching(const Value& matching) {
    std::lock_guard lock(_mutex);
    _matching = matching;
}

std::vector<Ref<HIDServiceClient>> HIDEventSystemClient::copyServices() {
    Value matching;
    {
        std::lock_guard lock(_mutex);
        matching = _matching;
    }
    auto matches = [&](std::string_view key, uint32_t actual) {
        const Value& wanted = matching[key];
        // A key that is present but not an integer matches no service. With only
        // "PrimaryUsagePage" set to 65281, a service on page 0xFF01 matches whatever its usage.
        return wanted.isNull() || (wanted.isInteger() && wanted.intValue() == int64_t(actual));
    };
    std::vector<Ref<HIDServiceClient>> found;
    for (auto& service : _system->services())
        if (matches("PrimaryUsagePage", service->primaryUsagePage()) && matches("PrimaryUsage", service->primaryUsage()))
            found.push_back(service);
    return found;
}

// The loop's queue keeps the order of arrival; the client is held weakly so that a client dropped
// with events still queued simply stops receiving them.
void HIDEventSystemClient::enqueue(const HIDEvent& event) {
    Ref<RunLoop> loop;
    std::string mode;
    {
        std::lock_guard lock(_mutex);
        if (!_runLoop) return;
        loop = _runLoop;
        mode = _mode;
    }
    Weak<HIDEventSystemClient> weak(this);
    // The event is captured by value, because the caller's reference need not last until the loop
    // runs.
    loop->perform([weak, event] {
        if (auto client = weak.strongRef()) client->deliver(event);
    }, mode);
}

void HIDEventSystemClient::deliver(const HIDEvent& event) {
    EventCallback callback;
    {
        std::lock_guard lock(_mutex);
        // The callback is looked up at delivery, so a replacement also gets events queued before
        // it. Calling a copy without the lock lets the callback register another one without
        // deadlock.
        callback = _callback;
    }
    if (callback) callback(event);
}

}  // namespace pf
