/*
 * Builds an event system from a back-end spec and carries its services' events to its clients. An
 * event enters through dispatchEvent, which collects the living clients under the lock and lets
 * each queue it for its own run loop. Clients own the system, while the system holds them weakly,
 * so neither keeps the other alive in a cycle. Device reading happens on one thread shared by the
 * whole process.
 */
#include "platform/hid/HIDEventSystem.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/hid/DeviceBackends.h"
#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEvent.h"
#include "platform/hid/HIDEventSystemClient.h"
#include "platform/hid/InfraredReceiverService.h"
#include "platform/services/KRXLog.h"

#include <cstdlib>

namespace pf {

namespace {

Ref<Error> backendError(std::string_view backend) {
    return Error::withDescription("PFHIDErrorDomain", 22, "Unknown HID back end \"" + std::string(backend) + "\"");
}

}  // namespace

HIDEventSystem::HIDEventSystem() = default;

Ref<FakeInfraredReceiver> HIDEventSystem::fakeReceiver() const { return _fake; }

HIDEventSystem::~HIDEventSystem() {
    // The receiver service was given a plain pointer to this system, and others may still hold
    // references to the service, so it is told to detach while the system still exists.
    for (auto& service : _services)
        if (auto receiver = dynamicCast<InfraredReceiverService>(service)) receiver->detach();
    _device.reset();  // stops the reading before the services go
}

Ref<HIDEventSystem> HIDEventSystem::create(std::string_view backend, Ref<Error>* error) {
    // Null with no error set means "off" was asked for; a bad spec fills in the error.
    if (backend == "off") return nullptr;
    auto system = make<HIDEventSystem>();
    if (backend == "none" || backend.empty()) return system;
    if (backend == "fake") {
        system->_fake = make<FakeInfraredReceiver>();
        auto service = make<InfraredReceiverService>(system.get(), system->_fake.get());
        system->_fake->_service = service;
        system->_services.push_back(service);
        return system;
    }
    auto colon = backend.find(':');
    // Just the first colon splits the spec, so the path may contain more. "hidraw:/dev/hidraw0"
    // gives the kind "hidraw" and the path "/dev/hidraw0"; with no colon the kind is the whole
    // text, refused below.
    std::string kind(backend.substr(0, colon));
    if (colon == std::string_view::npos || (kind != "hidraw" && kind != "evdev")) {
        if (error) *error = backendError(backend);
        return nullptr;
    }
    Ref<InfraredReceiverService> service;
    system->_device = openDeviceBackend(system.get(), kind, std::string(backend.substr(colon + 1)), &service, error);
    if (!system->_device) return nullptr;
    system->_services.push_back(service);
    return system;
}

Ref<HIDEventSystem> HIDEventSystem::shared() {
    // Runs once per process, and a null result is kept as well: after a failure later calls return
    // null without trying again.
    static Ref<HIDEventSystem> system = [] {
        const char* backend = std::getenv("VIMMERA_HID");
        Ref<Error> error;
        auto made = create(backend ? backend : "none", &error);
        if (!made && error) _KRXLog(3, "hid", "No HID event system: %@", error);
        return made;
    }();
    return system;
}

std::vector<Ref<HIDServiceClient>> HIDEventSystem::services() const {
    std::lock_guard lock(_mutex);
    return _services;
}

void HIDEventSystem::addClient(HIDEventSystemClient* client) {
    // Called for its side effect, starting the event thread if it isn't running yet.
    eventThreadRunLoop();
    std::lock_guard lock(_mutex);
    // Entries of clients that are gone are removed here; dispatchEvent merely skips them.
    std::erase_if(_clients, [](const Weak<HIDEventSystemClient>& c) { return !c.strongRef(); });
    _clients.emplace_back(client);
}

void HIDEventSystem::dispatchEvent(const HIDEvent& event) {
    // Strong references keep the clients alive through enqueue, which runs after the system's lock
    // is released because it takes each client's own lock and posts to a run loop.
    std::vector<Ref<HIDEventSystemClient>> clients;
    {
        std::lock_guard lock(_mutex);
        for (auto& weak : _clients)
            if (auto client = weak.strongRef()) clients.push_back(client);
    }
    for (auto& client : clients) client->enqueue(event);
}

Ref<RunLoop> HIDEventSystem::eventThreadRunLoop() {
    static Ref<Thread> thread = Thread::runLoopThreadWithName("HIDEventThread");
    return thread->runLoop();
}

}  // namespace pf
