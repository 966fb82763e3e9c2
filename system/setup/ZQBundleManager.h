#pragma once

#include "platform/base/Object.h"

#include <string>
#include <vector>

class ZQBundle;

inline constexpr const char* kZQPrivacyPaneBundleIdentifier = "com.zelto.onboarding.privacypane";
inline constexpr const char* kZQPrivacyPaneMiniBundleIdentifier = "com.zelto.onboarding.privacypanemini";

// Finds the onboarding bundles: the "*.bundle" folders of the main bundle's "OnBoardingBundles"
// folder, each named after its identifier. Identifiers come from appliances and channels, so one
// is used only when it is made of dotted words and names a folder inside the search path.
class ZQBundleManager final : public pf::Object {
public:
    static pf::Ref<ZQBundleManager> sharedManager();

    std::string _bundleSearchPath() const;
    // Tests point the manager at a folder of their own; "" goes back to the main bundle's.
    void setBundleSearchPathForTesting(std::string path);

    // In the order of the listing (sorted by name).
    std::vector<pf::Ref<ZQBundle>> allBundles() const;
    std::vector<pf::Ref<ZQBundle>> _allPrivacyBundles() const;
    std::vector<pf::Ref<ZQBundle>> orderedPrivacyBundles() const;
    // Sorted by short title, punctuation at either end ignored, in the current locale's order.
    std::vector<pf::Ref<ZQBundle>> orderedPrivacyBundlesWithPrivacyPaneBundle(bool includePrivacyPane) const;
    std::vector<pf::Ref<ZQBundle>> bundlesWithIdentifiers(const std::vector<std::string>& identifiers) const;
    pf::Ref<ZQBundle> bundleWithIdentifier(const std::string& identifier) const;

    // Dotted words of letters, digits and hyphens ("com.zelto.onboarding.privacypane").
    static bool isValidBundleIdentifier(const std::string& identifier);

private:
    ~ZQBundleManager() override = default;

    std::string _searchPathOverride;
};
