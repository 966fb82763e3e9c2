/*
 * Decides whether an appliance's privacy notice is still to be shown and records the answer. A
 * query turns the appliance into an identifier, asks the account through the shared services
 * interface, and falls back on a property list of flags on disk; a set writes to both places. No
 * flag is kept in memory, so the file is read again whenever the account does not settle the
 * question. The services interface may be absent: then the file alone answers and no welcome
 * screen can be made.
 */
#include "shell/app/KRXPrivacyWelcomeManager.h"

#include "merchants/GXMerchant.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "shell/services/KRXPrivacyWelcomeServicesInterface.h"
#include "ui/controllers/GXController.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

namespace {

// The flag file holds a few booleans; anything bigger is not ours.
constexpr size_t kMaximumFlagFileSize = 1 << 20;

// Only the presence of the key counts; its value is not looked at here.
bool needsNotice(const GXApplianceInfo& info) { return info.privacy().containsKey("bundle-identifier"); }

// The file as written by this box: a regular file, never through a link someone planted.
pf::Value readFlags() {
    auto bytes = pf::readRegularFileNoFollow(KRXPrivacyWelcomeManager::_devicePrivacyFlagFilePath(),
                                             kMaximumFlagFileSize);
    // A file that cannot be read and one that holds no dictionary both read as no flags, so
    // nothing counts as acknowledged.
    if (!bytes) return pf::Value::dictionary();
    pf::Value flags = pf::propertyListWithData(*bytes);
    return flags.isDictionary() ? flags : pf::Value::dictionary();
}

}  // namespace

pf::Ref<GXController> KRXPrivacyWelcomeManager::privacyWelcomeControllerForAppliance(
    const pf::Ref<GXApplianceInfo>& appliance) {
    // An appliance without a notice stops here before the acknowledgement is looked up, as that
    // lookup may write to the account.
    if (!appliance || !needsNotice(*appliance) || privacyAcknowledgementForAppliance(appliance)) return nullptr;
    auto* services = KRXPrivacyWelcomeServicesInterface::shared();
    if (!services) {
        _KRXLog(6, kKRXSystemLog, "privacy welcome: no service");
        return nullptr;
    }
    return services->makePrivacyWelcomeController(appliance);
}

bool KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(const pf::Ref<GXApplianceInfo>& appliance) {
    return _acknowledgementFlagForApplianceID(_applianceIDForAppliance(appliance));
}

void KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(bool acknowledged,
                                                                     const pf::Ref<GXApplianceInfo>& appliance) {
    auto identifier = _applianceIDForAppliance(appliance);
    if (!identifier) return;
    if (auto* services = KRXPrivacyWelcomeServicesInterface::shared())
        services->setAccountPrivacyAcknowledgementForIdentifier(acknowledged, *identifier);
    _setDeviceFlagForApplianceID(acknowledged, identifier);
}

std::optional<std::string> KRXPrivacyWelcomeManager::_applianceIDForAppliance(
    const pf::Ref<GXApplianceInfo>& appliance) {
    if (!appliance) return std::nullopt;
    auto merchantIdentifier = appliance->merchantIdentifier();
    pf::Ref<KRXMerchant> merchant =
        merchantIdentifier ? KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(*merchantIdentifier)
                           : nullptr;
    pf::Ref<GXMerchant> store = GXMerchant::lmrs();
    // The store is recognised by being the same object as GXMerchant::lmrs(). An appliance without
    // a merchant identifier gets null, which reads as not acknowledged and records nothing.
    if (merchant && store && static_cast<GXMerchant*>(merchant.get()) == store.get()) return appliance->key();
    return merchantIdentifier;
}

bool KRXPrivacyWelcomeManager::_acknowledgementFlagForApplianceID(const std::optional<std::string>& identifier) {
    if (!identifier) return false;
    auto* services = KRXPrivacyWelcomeServicesInterface::shared();
    if (services && services->accountAcknowledgedPrivacyForIdentifier(*identifier)) return true;
    if (!_deviceFlagForApplianceID(identifier)) return false;
    if (services) services->setAccountPrivacyAcknowledgementForIdentifier(true, *identifier);
    return true;
}

bool KRXPrivacyWelcomeManager::_deviceFlagForApplianceID(const std::optional<std::string>& identifier) {
    if (!identifier) return false;
    pf::Value flags = readFlags();
    const pf::Value& flag = flags[*identifier];
    // A missing flag, or one that is not a number, reads as not acknowledged.
    return flag.isNumber() && flag.boolValue();
}

void KRXPrivacyWelcomeManager::_setDeviceFlagForApplianceID(bool flag, const std::optional<std::string>& identifier) {
    if (!identifier) return;
    // The whole dictionary is read, changed in one entry and written back, so the flags of other
    // identifiers are kept.
    pf::Value flags = readFlags();
    flags.setObjectForKey(flag, *identifier);
    std::string path = _devicePrivacyFlagFilePath();
    pf::Ref<pf::Error> error;
    // The directory comes first, as the file cannot be written without it; if that fails, the
    // write is not tried. A failure is only logged, and the caller is not told.
    if (!pf::createDirectory(ourApplicationSupportPath(), true, &error) ||
        !pf::writePropertyListToFile(flags, path, pf::PropertyListFormat::Binary, &error, 0600))
        _KRXLog(3, kKRXSystemLog, "Cannot write %@: %@", path, error);
}

std::string KRXPrivacyWelcomeManager::_devicePrivacyFlagFilePath() {
    return ourApplicationSupportPath() + "/privacy-welcome";
}
