#pragma once

#include "vaz/app/zud/DzObject.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/VazLib.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/ThreadPool.h"

#include <memory>

namespace duzuraz {
class IRegister;
}

namespace duzuraz::zud {

class DeviceBridge;
class RendezvousHandler;
class SystemBridge;

// The object "registration": device accounts, the service's cookie pair, activation by e-mail
// and password, by cookie pair or by a code shown on the screen, pings, and deactivation. Every
// method answers at once with a null method reply; outcomes arrive as events and property
// updates. Methods that talk to the service or store accounts run one at a time on the object's
// own one-thread pool.
class RegistrationBridge final : public DzObject,
                                 public util::EventDispatcher::Listener,
                                 public VazLib::DeactivateListener {
public:
    RegistrationBridge(DzObject* parent, VazLib* vazLib);
    ~RegistrationBridge() override;

    Response invoke(const Request& request) override;
    Response invoke_internal(const Request& request);
    bool getProperty(int index, Variant* value) const override;

    void receive(util::EventDispatcher::Event event) override;
    void notifyDeactivated(const std::string& key) override;
    void updateRegProperties();

    // The cookie pair the service last delivered, handed out once: [DuzurazId, SecureDuzurazId],
    // or null when there is no complete pair.
    Variant consumeDuzurazIdCookie();
    VazLib* vazLib() const { return mVazLib; }

private:
    VazLib* mVazLib;
    SystemBridge* mSystem = nullptr;
    DeviceBridge* mDevice = nullptr;
    DURAdiroz::Mutex mMutex;
    std::unique_ptr<IRegister> mRegister;
    std::shared_ptr<RendezvousHandler> mRendezvousHandler;
    DURAdiroz::ThreadPool mThreadPool;
};

}  // namespace duzuraz::zud
