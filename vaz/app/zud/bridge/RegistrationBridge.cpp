#include "vaz/app/zud/bridge/RegistrationBridge.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDZadoHandler.h"
#include "vaz/app/zud/bridge/DeviceBridge.h"
#include "vaz/app/zud/bridge/PingThread.h"
#include "vaz/app/zud/bridge/RegistrationBridgeJob.h"
#include "vaz/app/zud/bridge/RendezvousHandler.h"
#include "vaz/app/zud/bridge/SystemBridge.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/IRegister.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/UserTransaction.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

#include <cstdlib>

namespace duzuraz::zud {

namespace {

enum Index { CurrentDeviceAccount, DeviceAccountsList, Registered };

const DzObject::PropertyInfo kProperties[] = {
    {"currentDeviceAccount", DzObject::Readable},
    {"deviceAccounts", DzObject::Readable},
    {"registered", DzObject::Readable},
    {nullptr, 0},
};

const DzObject::Dispatch kMethods[] = {
    {nullptr, "startRendezvous", "", nullptr, {}},
    {nullptr, "cancelRendezvous", "", nullptr, {}},
    {nullptr, "ping", "", nullptr, {}},
    {nullptr, "createDeviceAccount", "", nullptr, {}},
    {nullptr, "selectDeviceAccount", "", nullptr, {{"key", "", true}}},
    {nullptr, "unselectDeviceAccount", "", nullptr, {}},
    {nullptr, "getDeviceTokens", "", nullptr, {}},
    {nullptr, "setActivationTokens", "", nullptr, {{"DuzurazId", "", true}, {"SecureDuzurazId", "", true}}},
    {nullptr, "tokenActivate", "", nullptr, {{"DuzurazId", "", true}, {"SecureDuzurazId", "", true}}},
    {nullptr, "emailActivate", "", nullptr, {{"email", "", true}, {"passwd", "", true}}},
    {nullptr, "massDeactivationCheck", "", nullptr, {}},
    {nullptr, "deactivate", "", nullptr, {{"key", "", true}}},
    {nullptr, "deactivateAll", "", nullptr, {}},
    {nullptr, nullptr, nullptr, nullptr, {}},
};

const char* const kAtOnce[] = {"startRendezvous", "cancelRendezvous", "ping", "createDeviceAccount", "setActivationTokens"};
const char* const kPosted[] = {"selectDeviceAccount", "unselectDeviceAccount", "getDeviceTokens", "tokenActivate",
                               "emailActivate", "massDeactivationCheck", "deactivate", "deactivateAll"};

template <size_t N>
bool isOneOf(const std::string& name, const char* const (&names)[N]) {
    for (const char* candidate : names)
        if (name == candidate) return true;
    return false;
}

Variant resultMap(DZErrors result) {
    if (result == DZErr_OK) return Variant("result", Variant("COMPLETE"));
    return Variant(Variant::VariantMap{{"result", Variant("ERROR")}, {"code", Variant(static_cast<int32_t>(result))}});
}

std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }
std::shared_ptr<config::DeviceAccounts> accounts() { return config::DeviceAccounts::instance(); }

}  // namespace

RegistrationBridge::RegistrationBridge(DzObject* parent, VazLib* vazLib)
    : DzObject(Registration, "registration", parent, kProperties, kMethods), mVazLib(vazLib) {
    if (mThreadPool.init(1, 16384) != DZErr_OK)
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZUD, "Couldn't start the registration's thread");
    mSystem = dynamic_cast<SystemBridge*>(root()->findObject("vizo.system"));
    mDevice = dynamic_cast<DeviceBridge*>(root()->findObject("vizo.device"));
    // The tree makes both before this one.
    if (!mSystem || !mDevice) std::abort();
    util::EventDispatcher::listen(this, util::EventDispatcher::Deregistered);
    util::EventDispatcher::listen(this, util::EventDispatcher::Registered);
}

RegistrationBridge::~RegistrationBridge() {
    util::EventDispatcher::ignore(this, util::EventDispatcher::Deregistered);
    util::EventDispatcher::ignore(this, util::EventDispatcher::Registered);
    // A running job finishes first, while the whole object is still there.
    mThreadPool.shutdown();
    DURAdiroz::ScopedLock guard(mMutex);
    mRegister.reset();
    mRendezvousHandler.reset();
}

bool RegistrationBridge::getProperty(int index, Variant* value) const {
    switch (index) {
    case CurrentDeviceAccount: {
        std::string key;
        if (std::shared_ptr<config::DeviceAccounts> registry = accounts(); registry && registry->getCurrentAccount(key) == DZErr_OK)
            *value = Variant(key);
        return true;
    }
    case DeviceAccountsList: {
        // The accounts' cookie pairs are secrets: only whether an account holds one goes out.
        Variant::VariantArray list;
        std::shared_ptr<config::SystemData> data = systemData();
        if (std::shared_ptr<config::DeviceAccounts> registry = accounts())
            for (const auto& account : registry->getDeviceAccounts()) {
                const config::SystemData::IdPair tokens = data ? data->duzurazID(account->key) : config::SystemData::IdPair();
                list.push_back(Variant(Variant::VariantMap{
                    {"accountKey", Variant(account->key)},
                    {"lastAccessTime", Variant(static_cast<double>(account->lastUsed / 1000))},
                    {"hasTokens", Variant(!tokens.first.empty() && !tokens.second.empty())}}));
            }
        *value = Variant(list);
        return true;
    }
    case Registered:
        *value = Variant(mVazLib && mVazLib->isRegistered());
        return true;
    default:
        return false;
    }
}

Response RegistrationBridge::invoke(const Request& request) {
    const std::string method = request.value("method").value<std::string>();
    if (isOneOf(method, kAtOnce)) {
        (void)RegistrationBridgeJob::execute(this, request);
    } else if (isOneOf(method, kPosted)) {
        RegistrationBridgeJob::post(this, request, mThreadPool);
    } else {
        return DzObject::invoke(request);
    }
    return Response::createMethodCall(this, method, Variant());
}

Variant RegistrationBridge::consumeDuzurazIdCookie() {
    std::shared_ptr<config::SystemData> data = systemData();
    if (!data) return Variant();
    const config::SystemData::IdPair cookie = data->duzurazIDCookie();
    data->setDuzurazIDCookie({});
    if (cookie.first.empty() || cookie.second.empty()) return Variant();
    return Variant(Variant::VariantArray{Variant(cookie.first), Variant(cookie.second)});
}

Response RegistrationBridge::invoke_internal(const Request& request) {
    const std::string method = request.value("method").value<std::string>();
    bool present = false;
    if (method == "startRendezvous") {
        DURAdiroz::ScopedLock guard(mMutex);
        // The old registration is aborted and its thread waited for before the new one starts.
        mRegister.reset();
        mRendezvousHandler = std::make_shared<RendezvousHandler>(this);
        if (mVazLib) mRegister = mVazLib->getRegister();
        if (mRegister) mRegister->reg(mRendezvousHandler);
    } else if (method == "cancelRendezvous") {
        DURAdiroz::ScopedLock guard(mMutex);
        mRegister.reset();
        mRendezvousHandler.reset();
    } else if (method == "ping") {
        ZUD* zud = ZUD::instance();
        auto* thread = new PingThread(this, mVazLib, zud ? zud->generation() : 0);
        if (thread->Start(16384) != DZErr_OK) delete thread;
    } else if (method == "createDeviceAccount") {
        std::string key;
        std::shared_ptr<config::DeviceAccounts> registry = accounts();
        const DZErrors result = registry ? registry->createAccount(key) : DZErr_Bad;
        Variant event = resultMap(result);
        if (result == DZErr_OK) {
            propertiesUpdated({DeviceAccountsList});
            event = Variant(Variant::VariantMap{{"result", Variant("COMPLETE")}, {"key", Variant(key)}});
        }
        (void)sendEvent("createdAccount", event);
    } else if (method == "selectDeviceAccount") {
        const std::string key = request.value<std::string>("key", &present, "");
        if (!present) return invalidArgumentError("selectDeviceAccount", "key");
        std::shared_ptr<config::DeviceAccounts> registry = accounts();
        const DZErrors result = registry ? registry->setCurrentAccount(key) : DZErr_Bad;
        if (result == DZErr_OK) {
            mDevice->updateUILanguages();
            propertiesUpdated({DeviceAccountsList, CurrentDeviceAccount, Registered});
        }
        (void)sendEvent("selectedAccount", resultMap(result));
    } else if (method == "unselectDeviceAccount") {
        if (std::shared_ptr<config::DeviceAccounts> registry = accounts()) registry->unsetCurrentAccount();
        mDevice->updateUILanguages();
        propertiesUpdated({CurrentDeviceAccount, Registered});
        (void)sendEvent("unselectedAccount", Variant());
    } else if (method == "getDeviceTokens") {
        DURAdiroz::UserTransactionScoped transaction;
        if (mVazLib) (void)mVazLib->getDeviceDuzurazID(std::make_shared<ZUDZadoHandler>(this, "bind"));
        (void)sendEvent("bindComplete", consumeDuzurazIdCookie());
    } else if (method == "setActivationTokens") {
        const std::string id = request.value<std::string>("DuzurazId", &present, "");
        if (!present) return invalidArgumentError("setActivationTokens", "DuzurazId");
        const std::string secureId = request.value<std::string>("SecureDuzurazId", &present, "");
        if (!present) return invalidArgumentError("setActivationTokens", "SecureDuzurazId");
        if (std::shared_ptr<config::SystemData> data = systemData()) data->setDuzurazID({id, secureId});
        propertiesUpdated({DeviceAccountsList});
    } else if (method == "tokenActivate" || method == "emailActivate") {
        const bool byEmail = method == "emailActivate";
        const char* firstName = byEmail ? "email" : "DuzurazId";
        const char* secondName = byEmail ? "passwd" : "SecureDuzurazId";
        std::string first = request.value<std::string>(firstName, &present, "");
        bool secondPresent = false;
        std::string second = present ? request.value<std::string>(secondName, &secondPresent, "") : std::string();
        if (!present || !secondPresent) {
            if (byEmail)
                if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) host->postLoginFailure();
            return invalidArgumentError(method.c_str(), present ? secondName : firstName);
        }
        {
            DURAdiroz::UserTransactionScoped transaction;
            // A successful registration replaces the current account's credentials; a refused one
            // leaves the old account and its keys as they were.
            auto handler = std::make_shared<ZUDZadoHandler>(this, "activate");
            if (mVazLib)
                (void)(byEmail ? mVazLib->registerByEmailPassword(first, second, handler)
                               : mVazLib->registerByDuzurazID(first, second, handler));
        }
        std::fill(second.begin(), second.end(), '\0');
        std::fill(first.begin(), first.end(), '\0');
        propertiesUpdated({DeviceAccountsList, Registered});
        (void)sendEvent("activateComplete", consumeDuzurazIdCookie());
    } else if (method == "massDeactivationCheck") {
        if (mVazLib) (void)mVazLib->massDeactivationCheck(*this);
    } else if (method == "deactivate") {
        const std::string key = request.value<std::string>("key", &present, "");
        if (!present) return invalidArgumentError("deactivate", "key");
        std::shared_ptr<config::DeviceAccounts> registry = accounts();
        const DZErrors result = registry ? registry->deleteAccount(key) : DZErr_Bad;
        if (result == DZErr_OK) propertiesUpdated({DeviceAccountsList, CurrentDeviceAccount, Registered});
        (void)sendEvent("deactivate", resultMap(result));
    } else if (method == "deactivateAll") {
        if (mVazLib) mVazLib->deactivateAll();
        propertiesUpdated({DeviceAccountsList, CurrentDeviceAccount, Registered});
        (void)mSystem->sendEvent("factoryReset", Variant());
        (void)sendEvent("deactivateAll", Variant());
    } else {
        return Response();
    }
    return Response::createMethodCall(this, method, Variant());
}

void RegistrationBridge::receive(util::EventDispatcher::Event event) {
    if (event == util::EventDispatcher::Registered || event == util::EventDispatcher::Deregistered) updateRegProperties();
}

void RegistrationBridge::notifyDeactivated(const std::string& key) { (void)sendEvent("deactivated", Variant("key", Variant(key))); }

void RegistrationBridge::updateRegProperties() { propertiesUpdated({CurrentDeviceAccount, DeviceAccountsList, Registered}); }

}  // namespace duzuraz::zud
