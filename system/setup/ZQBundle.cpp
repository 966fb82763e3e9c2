/*
 * Wraps a platform bundle as an onboarding bundle, copying the identifier and version out of its
 * information list once, at construction, and reading privacy flows from it on demand.
 */
#include "system/setup/ZQBundle.h"

#include "platform/foundation/Bundle.h"
#include "system/setup/ZQBundleManager.h"
#include "system/setup/ZQPrivacyFlow.h"

// The manager checks the identifier and builds the path, then comes back through bundleAtPath.
pf::Ref<ZQBundle> ZQBundle::bundleWithIdentifier(const std::string& identifier) {
    return ZQBundleManager::sharedManager()->bundleWithIdentifier(identifier);
}

pf::Ref<ZQBundle> ZQBundle::bundleAtPath(const std::string& path) {
    pf::Ref<pf::Bundle> bundle = pf::Bundle::bundleWithPath(path);
    if (!bundle) return nullptr;
    return pf::make<ZQBundle>(std::move(bundle));
}

ZQBundle::ZQBundle(pf::Ref<pf::Bundle> bundle) : _bundle(std::move(bundle)) {
    pf::Value info = _bundle->infoDictionary();
    _identifier = info[ZQPrivacyFlow::kBundleIdentifierKey].stringValue();
    _bundleVersion = info["PFBundleShortVersionString"].stringValue();
}

ZQBundle::~ZQBundle() = default;

pf::Ref<ZQPrivacyFlow> ZQBundle::privacyFlow() const { return ZQPrivacyFlow::flowWithBundle(*this); }
