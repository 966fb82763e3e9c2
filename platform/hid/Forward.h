/*
 * Declares the HID classes by name, so headers can refer to them without their definitions.
 */
#pragma once

namespace pf {
class HIDEvent;
class HIDEventSystem;
class HIDEventSystemClient;
class HIDServiceClient;
class InfraredReceiverService;
class InfraredReceiverDevice;
class FakeInfraredReceiver;
class HidrawReportDecoder;
class EvdevScanDecoder;
}  // namespace pf
