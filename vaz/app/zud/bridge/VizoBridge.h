#pragma once

#include "vaz/app/zud/DzObject.h"

namespace duzuraz {
class VazLib;
}

namespace duzuraz::zud {

class DeviceBridge;
class LogBridge;
class MediaBridge;
class RegistrationBridge;
class StorageBridge;
class SystemBridge;

// The object "vizo", the root of what the facade sees; creating it creates the whole tree. Its
// unlisted method "notify" raises an event on any object of the tree.
class VizoBridge final : public DzObject {
public:
    VizoBridge(DzObject* parent, VazLib* vazLib);

    Response invoke(const Request& request) override;
    bool getProperty(int index, Variant* value) const override;

    SystemBridge* system() const { return mSystem; }
    DeviceBridge* device() const { return mDevice; }
    RegistrationBridge* registration() const { return mRegistration; }
    MediaBridge* media() const { return mMedia; }

private:
    // The tree owns the children.
    DeviceBridge* mDevice = nullptr;
    MediaBridge* mMedia = nullptr;
    RegistrationBridge* mRegistration = nullptr;
    LogBridge* mLog = nullptr;
    SystemBridge* mSystem = nullptr;
    StorageBridge* mStorage = nullptr;
};

}  // namespace duzuraz::zud
