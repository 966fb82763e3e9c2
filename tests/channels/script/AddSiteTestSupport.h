#pragma once

#include "channels/script/KRXAddSiteEntry.h"
#include "channels/script/KRXAddSiteService.h"
#include "merchants/KRXTrustMaterial.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/shell/TrustFixtures.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vtest {

// The settings of adding sites: on, with this box's authorisations.
inline constexpr const char* kAddSiteSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";

// A list of sites as (name, URL) pairs, "-" for what an entry lacks.
using SiteEntries = std::vector<std::pair<std::string, std::string>>;
inline SiteEntries namesAndURLs(const std::vector<pf::Ref<KRXAddSiteEntry>>& entries) {
    SiteEntries list;
    for (const auto& entry : entries) list.emplace_back(entry->name().value_or("-"), entry->siteURL().value_or("-"));
    return list;
}

inline pf::Ref<KRXAddSiteEntry> site(const std::string& name, const std::string& url) {
    return KRXAddSiteEntry::entryWithNameAndURL(name, url);
}

inline pf::Value siteBag(const std::string& merchant) {
    return pf::Value::dictionary({{"merchant", merchant}, {"enabled", true}, {"menu-title", merchant}});
}

// The program's bundle with its version, which a vendor bag is checked against; before the
// harness starts.
inline void writeBundleVersion(const TestRoot& root) {
    const std::string bundle = root.path() + "/Applications/Vimmera.app";
    std::filesystem::create_directories(bundle);
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}), bundle + "/Info.plist",
                                            pf::PropertyListFormat::XML));
}

// Vendor bags of user-added sites, served over TLS with a certificate the service trusts (and
// over plain http), and the box's authorisations of sites, signed with a test key.
class AddSiteServers {
public:
    explicit AddSiteServers(TestRoot& root) : _root(root), _servers(root) {
        KRXAddSiteService::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
    }
    ~AddSiteServers() {
        KRXAddSiteService::setExtraTrustAnchorFile("");
        KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::nullopt);
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kAddSiteSettingsKey);
    }

    void serve(const std::string& path, int status, std::string body) { _servers.serve(path, status, std::move(body)); }
    void serveBag(const std::string& path, int status, const pf::Value& bag) {
        auto data = pf::dataWithPropertyList(bag, pf::PropertyListFormat::XML);
        serve(path, status, data ? std::string(data->begin(), data->end()) : std::string());
    }
    std::string https(const std::string& path) const { return _servers.https(path); }
    std::string http(const std::string& path) const { return _servers.http(path); }
    size_t httpsRequests() const { return _servers.httpsRequests(); }

    // Adding sites is on and these merchants may be added on this box ("BOX-1").
    void authorize(const std::vector<std::string>& merchants) {
        static TrustFixtures* keys = new TrustFixtures;
        KRXTrustMaterial::setTrustMaterialForTesting(keys->vendorBagPublicKey(), std::nullopt);
        std::filesystem::create_directories(_root.path() + "/etc/vimmera");
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"UniqueIdentifier", "BOX-1"}}),
                                                _root.path() + "/etc/vimmera/device.plist", pf::PropertyListFormat::XML));
        pf::Value authorizations = pf::Value::array();
        for (const auto& merchant : merchants) authorizations.append(keys->signWithVendorBagKey(merchant + "BOX-1"));
        sharedDorvanePreferences()->setObjectForKey(
            pf::Value::dictionary({{"EnableAddSite", true}, {"DeviceAuthorizations", authorizations}}), kAddSiteSettingsKey);
    }

private:
    TestRoot& _root;
    ScriptServers _servers;
};

}  // namespace vtest
