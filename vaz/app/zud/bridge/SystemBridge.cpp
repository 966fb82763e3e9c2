#include "vaz/app/zud/bridge/SystemBridge.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/bridge/BridgeStore.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/VazLib.h"

namespace duzuraz::zud {

namespace {

enum Index {
    CertPermissiveWindow, CertStatusEnable, CertStatusErrorCache, CertStatusValidCache, CertVccFlushCache,
    Cookies, TrustStore, UiBootCacheDisabled, UserAgentSuffix,
};

const DzObject::PropertyInfo kProperties[] = {
    {"certPermissiveWindow", DzObject::Readable},
    {"certStatusEnable", DzObject::Readable},
    {"certStatusErrorCache", DzObject::ReadWrite},
    {"certStatusValidCache", DzObject::ReadWrite},
    {"certVccFlushCache", DzObject::Readable},
    {"cookies", DzObject::ReadWrite},
    {"trustStore", DzObject::Readable},
    {"uiBootCacheDisabled", DzObject::ReadWrite},
    {"userAgentSuffix", DzObject::ReadWrite},
    {nullptr, 0},
};

const DzObject::Dispatch kMethods[] = {
    {nullptr, "addLibrary", "adds information about third party libraries to vizo.SDKVersion", nullptr,
     {{"name", "library name", true},
      {"runtime", "library version as reported by a runtime call", true},
      {"compiled", "library version as reported by a header constant/macro", true},
      {"options", "extra field to report options the library might have been built with", false}}},
    {nullptr, "setLocation", "change the current location, this might be the same as window.location and might change process",
     nullptr, {{"location", "url", true}}},
    {nullptr, nullptr, nullptr, nullptr, {}},
};

std::shared_ptr<config::SystemData> currentSystemData() { return config::SystemDataRegistry::instance().get(); }

// A header value: no control byte, so that no header can be smuggled in.
bool isHeaderSafe(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

SystemBridge::SystemBridge(DzObject* parent)
    : DzObject(System, "system", parent, kProperties, kMethods),
      SystemDataListener(config::SystemDataRegistry::instance().get().get()) {
    std::string prefix;
    uint32_t certification = 0;
    if (std::shared_ptr<systemcontrol::SystemControl> control = systemcontrol::SystemControlRegistry::getSystemControl()) {
        prefix = control->getEsnPrefix();
        certification = control->getCertificationVersion();
    }
    mUserAgentSuffix = std::string("Duzuraz/") + VazLib::kVersion + " (DEVTYPE=" + prefix +
                       "; CERTVER=" + std::to_string(certification) + ")";
}

Variant::VariantArray SystemBridge::libraries() const {
    std::lock_guard guard(mMutex);
    return mLibraries;
}

bool SystemBridge::getProperty(int index, Variant* value) const {
    std::shared_ptr<config::SystemData> data = currentSystemData();
    switch (index) {
    case CertPermissiveWindow:
        if (!data) return false;
        *value = Variant(static_cast<int32_t>(data->certPermissiveWindow()));
        return true;
    case CertStatusEnable:
        if (!data) return false;
        *value = Variant(data->certStatusEnable());
        return true;
    case CertStatusErrorCache:
        *value = Variant(BridgeStore::readCompressed(config::SystemKeys::UiCertErrorCache));
        return true;
    case CertStatusValidCache:
        *value = Variant(BridgeStore::readCompressed(config::SystemKeys::UiCertValidCache));
        return true;
    case CertVccFlushCache:
        if (!data) return false;
        *value = Variant(static_cast<int32_t>(data->certVccFlushCache()));
        return true;
    case Cookies:
        *value = Variant(BridgeStore::read(config::SystemKeys::UiCookies));
        return true;
    case TrustStore:
        if (!data) return false;
        *value = Variant(data->appTrustStoreB64());
        return true;
    case UiBootCacheDisabled:
        *value = Variant(false);
        return true;
    case UserAgentSuffix: {
        std::lock_guard guard(mMutex);
        *value = Variant(mUserAgentSuffix);
        return true;
    }
    default:
        return false;
    }
}

bool SystemBridge::setProperty(int index, const Variant& value) {
    if (value.isNull()) return false;
    const std::string text = value.value<std::string>();
    switch (index) {
    case CertStatusErrorCache:
        return BridgeStore::writeCompressed(config::SystemKeys::UiCertErrorCache, text,
                                            config::SecureStoreBudget::UiCertErrorCache, false,
                                            "WARNING: UI_CRL_OCSP_ERROR_CACHE exceeds budgeted size: %lu");
    case CertStatusValidCache:
        return BridgeStore::writeCompressed(config::SystemKeys::UiCertValidCache, text,
                                            config::SecureStoreBudget::UiCertValidCache, false,
                                            "WARNING: UI_CRL_OCSP_VALID_CACHE exceeds budgeted size: %lu");
    case Cookies:
        // The cookie pair is a secret: the secure map alone, never logged.
        BridgeStore::write(config::SystemKeys::UiCookies, text, true);
        return true;
    case UserAgentSuffix:
        if (!isHeaderSafe(text)) return false;
        {
            std::lock_guard guard(mMutex);
            mUserAgentSuffix = text;
        }
        propertiesUpdated({UserAgentSuffix});
        return true;
    default:
        return false;
    }
}

Variant::VariantMap SystemBridge::syncProperties() const {
    const int indices[] = {CertPermissiveWindow, CertVccFlushCache, CertStatusEnable, TrustStore, UserAgentSuffix};
    return properties(indices, 5);
}

Response SystemBridge::invoke(const Request& request) {
    const std::string method = request.value("method").value<std::string>();
    if (method == "addLibrary") {
        Variant::VariantMap library;
        for (const char* argument : {"name", "runtime", "compiled"}) {
            const Variant text = request.value(argument);
            if (text.isNull()) return invalidArgumentError("addLibrary", argument);
            library[argument] = text;
        }
        if (const Variant options = request.value("options"); !options.isNull()) library["options"] = options;
        {
            std::lock_guard guard(mMutex);
            mLibraries.push_back(Variant(library));
        }
        return Response::createMethodCall(this, method, Variant());
    }
    if (method == "setLocation") {
        const Variant location = request.value("location");
        if (location.isNull()) return invalidArgumentError("setLocation", "location");
        (void)sendEvent("updatedLocation", location);
        return Response::createMethodCall(this, method, Variant());
    }
    return DzObject::invoke(request);
}

void SystemBridge::datumChanged(config::SystemDataKey::Key key) {
    switch (key) {
    case config::SystemDataKey::AppTrustStore: propertiesUpdated({TrustStore}); break;
    case config::SystemDataKey::CertPermissiveWindow: propertiesUpdated({CertPermissiveWindow}); break;
    case config::SystemDataKey::CertStatusEnable: propertiesUpdated({CertStatusEnable}); break;
    case config::SystemDataKey::CertVccFlushCache: propertiesUpdated({CertVccFlushCache}); break;
    default: break;
    }
}

}  // namespace duzuraz::zud
