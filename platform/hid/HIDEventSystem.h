#pragma once

#include "platform/base/Object.h"
#include "platform/hid/Forward.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Error;
class FileDescriptorSource;
class RunLoop;

// The HID event system of one back end: its services, its clients, and the hand-over of the
// services' events to the clients' run loops. Back ends: "none" (no services), "fake" (a scripted
// receiver), "hidraw:PATH" and "evdev:PATH" (a receiver on a device of the machine); "off" is no
// event system at all.
class HIDEventSystem final : public Object {
public:
    // Null for "off", and with the reason in `error` for a spec or device it cannot use.
    static Ref<HIDEventSystem> create(std::string_view backend, Ref<Error>* error = nullptr);
    // The process's event system, made on first use from $VIMMERA_HID ("none" when unset).
    static Ref<HIDEventSystem> shared();

    std::vector<Ref<HIDServiceClient>> services() const;
    // The scripted receiver of the "fake" back end, null on the others.
    Ref<FakeInfraredReceiver> fakeReceiver() const;
    // Hands the event to every scheduled client; any thread.
    void dispatchEvent(const HIDEvent& event);

    // The thread ("HIDEventThread") that reads the back ends' descriptors: one per process, started
    // with the first client. Only back-end code runs there, never a client's.
    static Ref<RunLoop> eventThreadRunLoop();

private:
    HIDEventSystem();
    ~HIDEventSystem() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    friend class HIDEventSystemClient;
    void addClient(HIDEventSystemClient* client);

    mutable std::mutex _mutex;
    std::vector<Ref<HIDServiceClient>> _services;
    std::vector<Weak<HIDEventSystemClient>> _clients;
    Ref<FakeInfraredReceiver> _fake;
    std::shared_ptr<void> _device;  // what keeps a device back end's descriptor open
};

}  // namespace pf
