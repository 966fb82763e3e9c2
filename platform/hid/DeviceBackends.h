#pragma once

#include "platform/base/Object.h"

#include <memory>
#include <string>

namespace pf {

class Error;
class HIDEventSystem;
class InfraredReceiverService;

// Opens a receiver on a device of the machine ("hidraw" or "evdev" and the device's path) and
// starts reading it on the event thread. What is returned keeps the device open; null with the
// reason in `error` when the path or the device is not one this layer uses.
std::shared_ptr<void> openDeviceBackend(HIDEventSystem* system, const std::string& kind, const std::string& path,
                                        Ref<InfraredReceiverService>* service, Ref<Error>* error);

}  // namespace pf
