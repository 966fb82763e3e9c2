#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppInterfaces.h"

#include <mutex>
#include <optional>
#include <string>

class GXMerchantInfo;
class LKAppDataStorage;

// The stem of the identifiers of applications launched from the store by URL. Each launch
// URL's origin has an identifier (and so a storage) of its own: see extrasIdentifierForURL.
inline constexpr const char* kKRXAppExtrasIdentifier = "lmrs_extras";

// A markup application as the kit sees it: a channel (its merchant's info) or an application
// of the store launched by URL.
class KRXAppInfo final : public pf::Object, public LKApplication {
public:
    explicit KRXAppInfo(pf::Ref<GXMerchantInfo> merchantInfo);
    // With the store merchant's info; the parameters are copied. None without a store merchant.
    [[nodiscard]] static pf::Ref<KRXAppInfo> initWithExtrasLaunchURLLaunchParams(const pf::URL& url,
                                                                                const pf::Value& launchParams);

    const pf::Ref<GXMerchantInfo>& merchantInfo() const { return _merchantInfo; }
    const pf::URL& rootURL() const { return _rootURL; }
    const pf::Value& launchParams() const { return _launchParams; }

    // LKApplication
    pf::URL appJSURL() const override;
    pf::Value appLaunchParams() const override { return _launchParams; }
    std::string appIdentifier() const override;
    std::string vendorIdentifier() const { return {}; }
    pf::Ref<LKAppDataStorage> localStorage() const override;
    // There is no vendor identifier, so there is never a vendor storage.
    pf::Ref<LKAppDataStorage> vendorStorage() const override { return nullptr; }
    bool shouldIgnoreJSValidation() const override;

    // The identifier of an application launched from the URL: the stem, the scheme and host in
    // lower case and the port (the scheme's own when the URL names none, 0 when it has none),
    // joined by ".", as in "lmrs_extras.https.store.example.com.443". Applications of one origin
    // share it; no two origins do.
    static std::string extrasIdentifierForURL(const pf::URL& url);

    // "<application support>/Merchants/<folder of the identifier>/preferences.plist"; the folder
    // is made when missing (a failure is logged, and the path answered all the same).
    static std::string storagePathForIdentifier(const std::string& identifier);

private:
    ~KRXAppInfo() override;

    const pf::Ref<GXMerchantInfo> _merchantInfo;
    pf::URL _rootURL;
    pf::Value _launchParams;
    std::optional<std::string> _appIdentifier;
    mutable std::mutex _storageLock;
    mutable pf::Ref<LKAppDataStorage> _appLocalStorage;
};
