#pragma once

#include "vaz/app/zud/DzObject.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"

namespace duzuraz::zud {

class SystemBridge;

// The object "device": what the box is and can do, read from the device layer, the system data
// or the host each time; the parental-control PIN check and dialog; key injection into the
// interface; and the device layer's notifications as property updates and events.
class DeviceBridge final : public DzObject, public systemcontrol::SystemControl::Listener {
public:
    explicit DeviceBridge(DzObject* parent);
    ~DeviceBridge() override;

    Response invoke(const Request& request) override;
    bool getProperty(int index, Variant* value) const override;
    bool setProperty(int index, const Variant& value) override;

    void updateUILanguages();
    // The "SDKVersion" map: the client's version and build, and its libraries' versions.
    Variant getDuzurazVersion() const;

    void capabilityChanged() override;
    void videoOutputResolutionChanged() override;
    void screensaverStateChanged() override;
    void languageChanged() override;
    void parentalControlRatingChanged() override;
    void notifyParentalControlAuthResult(bool success) override;
    void commandReceived(const std::string& command) override;

private:
    SystemBridge* mSystem = nullptr;
};

}  // namespace duzuraz::zud
