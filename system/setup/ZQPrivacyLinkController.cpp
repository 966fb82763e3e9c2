/*
 * Finds the bundles behind a privacy link and hands out the first one's flow. A link starts either
 * with one ready bundle or with identifiers that are looked up at the first call of bundles();
 * bundle() and flow() both build on that call. One mutex guards the list and the display language.
 */
#include "system/setup/ZQPrivacyLinkController.h"

#include "platform/services/KRXLog.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacyLinkController_krx.h"

pf::Ref<ZQPrivacyLinkController> ZQPrivacyLinkController::linkWithBundleIdentifier(const std::string& identifier) {
    pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(identifier);
    if (!bundle) return nullptr;
    return ZQPrivacyLinkController_krx::initWithPrivacyBundle(std::move(bundle));
}

pf::Ref<ZQPrivacyLinkController> ZQPrivacyLinkController::linkWithBundleIdentifiers(
    const std::vector<std::string>& identifiers) {
    return ZQPrivacyLinkController_krx::initWithBundleIdentifiers(identifiers);
}

// The list is filled from the start, so bundles() never does a lookup for such a link, and
// bundleIdentifiers() stays empty.
ZQPrivacyLinkController::ZQPrivacyLinkController(pf::Ref<ZQBundle> bundle)
    : _bundles(std::vector<pf::Ref<ZQBundle>>{std::move(bundle)}) {}

ZQPrivacyLinkController::ZQPrivacyLinkController(std::vector<std::string> identifiers)
    : _bundleIdentifiers(std::move(identifiers)) {}

ZQPrivacyLinkController::~ZQPrivacyLinkController() = default;

std::vector<pf::Ref<ZQBundle>> ZQPrivacyLinkController::bundles() {
    // Held during the whole lookup, so two threads cannot both build the list. The mutex is not
    // recursive: code reached from the loop must not call back into bundles() or the language
    // accessors of this link.
    std::lock_guard lock(_lock);
    if (!_bundles) {
        std::vector<pf::Ref<ZQBundle>> found;
        for (const auto& identifier : _bundleIdentifiers) {
            pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(identifier);
            if (bundle && bundle->privacyFlow())
                found.push_back(std::move(bundle));
            else
                _KRXLog(6, _ZQLoggingFacility(), "No privacy bundle with identifer %@", identifier);
        }
        // Stored even when nothing was found, so a failed lookup is neither repeated nor logged
        // again. Of three identifiers whose second has no flow, the first and third remain, in
        // that order.
        _bundles = std::move(found);
    }
    return *_bundles;
}

pf::Ref<ZQBundle> ZQPrivacyLinkController::bundle() {
    // Works on a copy of the list and takes no lock itself, since bundles() does.
    std::vector<pf::Ref<ZQBundle>> all = bundles();
    return all.empty() ? nullptr : all.front();
}

pf::Ref<ZQPrivacyFlow> ZQPrivacyLinkController::flow() {
    pf::Ref<ZQBundle> first = bundle();
    return first ? first->privacyFlow() : nullptr;
}

std::optional<std::string> ZQPrivacyLinkController::displayLanguage() const {
    std::lock_guard lock(_lock);
    return _displayLanguage;
}

void ZQPrivacyLinkController::setDisplayLanguage(std::optional<std::string> language) {
    std::lock_guard lock(_lock);
    _displayLanguage = std::move(language);
}
