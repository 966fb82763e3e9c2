#include "channels/markupapps/KRXAppInfo.h"

#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXMerchantFolder.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/markupkit/LKAppDataStorage.h"
#include "platform/services/KRXLog.h"
#include "settings/store/KRXSettingsFacade.h"

KRXAppInfo::KRXAppInfo(pf::Ref<GXMerchantInfo> merchantInfo) : _merchantInfo(std::move(merchantInfo)) {}
KRXAppInfo::~KRXAppInfo() = default;

pf::Ref<KRXAppInfo> KRXAppInfo::initWithExtrasLaunchURLLaunchParams(const pf::URL& url, const pf::Value& launchParams) {
    pf::Ref<GXMerchant> store = GXMerchant::lmrs();
    if (!store || !store->info()) return nullptr;
    auto info = pf::make<KRXAppInfo>(store->info());
    info->_rootURL = url;
    // Values share copy-on-write storage: the caller's later changes never reach this copy.
    info->_launchParams = launchParams;
    info->_appIdentifier = extrasIdentifierForURL(url);
    return info;
}

std::string KRXAppInfo::extrasIdentifierForURL(const pf::URL& url) {
    const std::string scheme = pf::lowercase(url.scheme());
    int port = url.port();
    if (port < 0) port = scheme == "https" ? 443 : scheme == "http" ? 80 : 0;
    // The folder is named from this through the merchants' path-safe names: a host of other
    // characters (an IPv6 address) gets a digest for a folder.
    return pf::format("%@.%@.%@.%d", kKRXAppExtrasIdentifier, scheme, pf::lowercase(url.host()), port);
}

pf::URL KRXAppInfo::appJSURL() const {
    if (!_rootURL.isNull()) return _rootURL;
    if (!_merchantInfo) return {};
    std::optional<std::string> text = _merchantInfo->javascriptURL();
    if (!text || text->empty()) return {};
    return pf::URL::URLWithString(*text);
}

std::string KRXAppInfo::appIdentifier() const {
    if (_appIdentifier) return *_appIdentifier;
    return _merchantInfo ? _merchantInfo->merchantID() : std::string();
}

std::string KRXAppInfo::storagePathForIdentifier(const std::string& identifier) {
    const std::string folder = merchantContainerPathForIdentifier(identifier);
    if (!pf::fileExists(folder)) {
        pf::Ref<pf::Error> error;
        if (!pf::createDirectory(folder, true, &error)) {
            _KRXLog(3, kKRXSystemLog, "Error creating merchant folder at %@. Error: %@", folder, error);
        }
    }
    return folder + "/preferences.plist";
}

pf::Ref<LKAppDataStorage> KRXAppInfo::localStorage() const {
    std::lock_guard guard(_storageLock);
    if (_appLocalStorage) return _appLocalStorage;
    const std::string identifier = appIdentifier();
    const std::string path = storagePathForIdentifier(identifier);
    // A channel's merchant is the one writer of its preferences file; the storage goes through
    // it so that neither overwrites the other's entries.
    pf::Ref<KRXMerchant> merchant;
    if (!_appIdentifier) {
        if (auto coordinator = KRXMerchantCoordinator::sharedInstance()) merchant = coordinator->merchantWithIdentifier(identifier);
    }
    if (merchant) {
        _appLocalStorage = LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), identifier);
    } else {
        _appLocalStorage = LKAppDataStorage::initWithFilePathIdentifier(path, identifier);
    }
    return _appLocalStorage;
}

bool KRXAppInfo::shouldIgnoreJSValidation() const {
    auto settings = KRXSettingsFacade::sharedInstance();
    if (settings->runningAnInternalBuild()) return true;
    // Developers' own sites are checked loosely only while they keep adding sites switched on.
    return _merchantInfo && _merchantInfo->isLoadedByAddSite() && settings->addSiteIsEnabled();
}
