/*
 * Builds an appliance's category list from the descriptors in its info and keeps the result until
 * it is invalidated. A request for the categories goes through loadCategories to
 * _applianceCategories, which tests each descriptor against feature switches, the store menu and
 * parental controls, then makes a category from what remains. The store menu is the one for the
 * root of the appliance's media type, so the supported media types decide which store categories
 * can appear. The kept list and its loaded flag share one lock, and a reload clears both before
 * telling observers, who can then ask again and get a fresh list. Much of the rest is default
 * behaviour for subclasses to override.
 */
#include "shell/mainmenu/GXBaseAppliance.h"

#include "media/model/GXMediaTypeLookupInterface.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreFront.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/ObjectGXAdditions.h"

#include <climits>
#include <typeinfo>

namespace {

// Given to a category whose descriptor has no numeric "preferred-order". It is 2 to the power 31,
// which a float holds exactly, so an ascending sort puts such a category after those with ordinary
// small orders.
constexpr double kUnstatedCategoryOrder = 2147483648.0;
// Starting point for the search for the highest priority. A descriptor has to exceed it to become
// the default, so a priority equal to or below this value never wins.
constexpr int64_t kNoPriority = -2147483647;

// With no feature manager every named feature counts as off, so categories that depend on one are
// left out.
bool featureEnabled(const std::string& name) {
    auto* features = GXFeatureManagerInterface::shared();
    return features && features->isFeatureEnabled(name);
}

// A numeric, non-zero "generic-store-item" passes without a look at the menu. Otherwise the
// descriptor's identifier must equal the "canonical-name" of a menu item: "genres" passes if an
// item is named "genres", and a descriptor with no string identifier fails.
bool isMemberOfStoreMenu(const pf::Value& descriptor, const pf::Value& storeMenu) {
    const pf::Value& generic = descriptor["generic-store-item"];
    if (generic.isNumber() && generic.boolValue()) return true;
    const pf::Value& identifier = descriptor["identifier"];
    if (!identifier.isString()) return false;
    for (const auto& item : storeMenu["items"].arrayValue()) {
        const pf::Value& name = item["canonical-name"];
        if (name.isString() && name.stringValue() == identifier.stringValue()) return true;
    }
    return false;
}

// Looks at menu membership alone. A store category that is later dropped by a feature switch or
// parental controls still counts here.
bool anyStoreCategoryExistsInStoreMenu(const pf::Value& descriptors, const pf::Value& storeMenu) {
    for (const auto& descriptor : descriptors.arrayValue()) {
        if (descriptor["is-store-category"].boolValue() && isMemberOfStoreMenu(descriptor, storeMenu)) return true;
    }
    return false;
}

std::optional<std::string> optionalString(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

// Keeps an absent list apart from an empty one: a value that is no array gives nullopt, while an
// array without strings gives an empty vector. Items of other types are skipped, so ["a", 3, "b"]
// gives "a" and "b".
std::optional<std::vector<std::string>> optionalStrings(const pf::Value& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<std::string> strings;
    for (const auto& item : value.arrayValue()) {
        if (item.isString()) strings.push_back(item.stringValue());
    }
    return strings;
}

}  // namespace

GXBaseAppliance::GXBaseAppliance(pf::Ref<GXApplianceInfo> info) : _applianceInfo(std::move(info)) {
    // The other methods use the info without testing it for null, so a missing one has to stop
    // here.
    PF_CHECK(_applianceInfo);
}

GXBaseAppliance::~GXBaseAppliance() = default;

std::vector<pf::Ref<GXApplianceCategory>> GXBaseAppliance::applianceCategories() {
    // The lock is held while loadCategories runs, and std::mutex is not recursive. An override of
    // loadCategories, or of anything it calls, must therefore not come back to applianceCategories
    // or categoryWithIdentifier on the same object.
    std::lock_guard guard(_categoriesLock);
    // A separate flag is needed because an empty list is a valid result; testing _categories for
    // emptiness would rebuild it on each call.
    if (!_categoriesLoaded) {
        _categories = loadCategories();
        _categoriesLoaded = true;
    }
    return _categories;
}

void GXBaseAppliance::invalidateCategories() { reloadCategories(); }

void GXBaseAppliance::reloadCategories() {
    // Observers run during this call and may release the last outside reference; this one keeps
    // the object alive until the notification has been posted.
    pf::Ref<GXBaseAppliance> protectedThis(this);
    willChangeValueForKey("applianceCategories");
    {
        std::lock_guard guard(_categoriesLock);
        _categories.clear();
        _categoriesLoaded = false;
    }
    // Announced after the lock is released, since an observer may read applianceCategories at
    // once, as KRXApplianceController does, and would otherwise block on the lock.
    didChangeValueForKey("applianceCategories");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXApplianceCategoriesChangedNotification, this);
}

pf::Value GXBaseAppliance::applianceCategoryDescriptions() { return _applianceInfo->applianceCategoryDescriptors(); }

std::vector<pf::Ref<GXApplianceCategory>> GXBaseAppliance::loadCategories() { return _applianceCategories(); }

pf::Ref<GXApplianceCategory> GXBaseAppliance::categoryWithIdentifier(const std::string& identifier) {
    for (const auto& category : applianceCategories()) {
        if (category->identifier() == identifier) return category;
    }
    return nullptr;
}

pf::Value GXBaseAppliance::storeMenu() {
    pf::Ref<GXType> type = baseMediaType();
    auto* lookup = GXMediaTypeLookupInterface::shared();
    if (!type || !lookup) return pf::Value();
    return KRXStoreFront::sharedInstance()->menuDefinitionForMediaType(lookup->canonicalNameOfMediaType(*type));
}

std::vector<pf::Ref<GXApplianceCategory>> GXBaseAppliance::_applianceCategories() {
    const pf::Value descriptors = applianceCategoryDescriptions();
    const pf::Value menu = storeMenu();
    const std::string applianceKey = _applianceInfo->key();
    const std::optional<std::string> stringsFile = _applianceInfo->localizedStringsFileName();
    auto* parental = GXParentalControlManagerInterface::shared();

    std::vector<pf::Ref<GXApplianceCategory>> categories;
    int64_t bestPriority = kNoPriority;
    pf::Ref<GXApplianceCategory> defaultCategory;
    // Each test below drops the descriptor for good, so the order of the tests does not alter
    // which categories remain. Those that remain keep the order of the descriptors; sorting by
    // preferred order is left to the user of the list.
    for (const auto& descriptor : descriptors.arrayValue()) {
        const pf::Value& identifier = descriptor["identifier"];
        if (!identifier.isString()) continue;
        const pf::Value& feature = descriptor["GXFeatureName"];
        if (feature.isString() && !featureEnabled(feature.stringValue())) continue;
        const bool isStoreCategory = descriptor["is-store-category"].boolValue();
        const bool followsStoreCategory = descriptor["follows-store-category"].boolValue();
        if ((isStoreCategory || followsStoreCategory) && !isMemberOfStoreMenu(descriptor, menu)) continue;
        if (descriptor["is-share-dependent"].boolValue()) continue;
        const bool isStoreDependent = descriptor["is-store-dependent"].boolValue();
        const bool accessControl = parental && parental->accessControlEnabled();
        // With access control on and a purchase mode of 1, an appliance that sells or rents loses
        // its store categories and those that depend on them. supportsPurchase and supportsRental
        // are false by default, so this applies to subclasses that override one of them.
        if ((supportsPurchase() || supportsRental()) && (isStoreCategory || isStoreDependent) && accessControl &&
            parental->accessModeForPurchase() == 1) {
            continue;
        }
        // A store-dependent category need not be in the menu itself, but at least one store
        // category among the same descriptors must be.
        if (isStoreDependent && !anyStoreCategoryExistsInStoreMenu(descriptors, menu)) continue;
        if (accessControl &&
            parental->accessModeForApplianceCategoryIdentifier(applianceKey, identifier.stringValue()) == 1) {
            continue;
        }

        std::optional<std::string> name;
        if (descriptor["name"].isString()) {
            name = GXLocalizedStringManager::applianceLocalizedStringForKeyInFile("", descriptor["name"].stringValue(),
                                                                                 stringsFile);
        }
        const pf::Value& order = descriptor["preferred-order"];
        // A stated order of 3 becomes 3.0; a missing or non-numeric one becomes the large
        // constant.
        const float preferredOrder = order.isNumber() ? float(order.intValue()) : float(kUnstatedCategoryOrder);
        auto category = GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(
            std::move(name), identifier.stringValue(), preferredOrder);
        category->setStoreDescription(descriptor);
        category->setIsStoreCategory(isStoreCategory);
        category->setFollowsStoreCategory(followsStoreCategory);
        category->setIsStoreDependent(isStoreDependent);
        category->setShouldDisplayOnStartup(descriptor["should-display-on-startup"].boolValue());
        categories.push_back(category);

        const pf::Value& priority = descriptor["priority"];
        // The comparison is strict, so the earliest of equal priorities wins: 1, 3, 3 makes the
        // second category the default. Dropped descriptors never get this far and cannot be the
        // default.
        if (priority.isNumber() && priority.intValue() > bestPriority) {
            bestPriority = priority.intValue();
            defaultCategory = category;
        }
        category->setTextEntryHistoryStorageClient(optionalString(descriptor["textEntryHistoryStorageClient"]));
        category->setTextEntryHistoryStorageBehavior(optionalString(descriptor["textEntryHistoryStorageBehavior"]));
        category->setTextEntryHistoryDisplayClients(optionalStrings(descriptor["textEntryHistoryDisplayClients"]));
        category->setTextEntryHistoryDisplayBehaviors(optionalStrings(descriptor["textEntryHistoryDisplayBehaviors"]));
    }
    // When no remaining descriptor has a usable priority, no category is marked, and the user of
    // the list must choose its own fallback.
    if (defaultCategory) defaultCategory->setIsDefaultCategory(true);
    return categories;
}

pf::Ref<GXType> GXBaseAppliance::baseMediaType() {
    auto* lookup = GXMediaTypeLookupInterface::shared();
    if (!lookup) return nullptr;
    std::optional<std::set<std::string>> supported = _applianceInfo->supportedMediaTypes();
    if (!supported) return lookup->unknownMediaType();
    // The set iterates in sorted order, so "first" means first by string order and not the order
    // in which the types were declared. Types the lookup does not know are logged and skipped.
    for (const auto& typeString : *supported) {
        pf::Ref<GXType> type = lookup->mediaTypeForString(typeString);
        if (!type) {
            _KRXLog(3, kKRXSystemLog, "Appliance [%@] supports unknown media type [%@]",
                    GXClassName(*this), typeString);
            continue;
        }
        while (pf::Ref<GXType> parent = lookup->parentMediaType(*type)) type = parent;
        return type;
    }
    return lookup->unknownMediaType();
}

pf::Value GXBaseAppliance::musicStoreItemWithIdentifier(const std::string& identifier) {
    const pf::Value menu = storeMenu();
    for (const auto& item : menu["items"].arrayValue()) {
        const pf::Value& name = item["canonical-name"];
        if (name.isString() && name.stringValue() == identifier) return item;
    }
    return pf::Value();
}

std::optional<std::string> GXBaseAppliance::identifierForContentAlias(const std::string&) { return std::nullopt; }
pf::Ref<GXController> GXBaseAppliance::controllerForIdentifierArgs(const std::string&, const pf::Value&) {
    return nullptr;
}
pf::Ref<pf::Object> GXBaseAppliance::topShelfController() { return nullptr; }
pf::Ref<GXController> GXBaseAppliance::applianceController() { return nullptr; }
bool GXBaseAppliance::handlePlayUserInfo(const pf::Value&, const pf::Value&) { return false; }

pf::Ref<GXAlertController> GXBaseAppliance::alertControllerForNoContent() {
    // The error code comes from a virtual method, so a subclass changes the alert by overriding
    // noContentGXError alone.
    return GXAlertController::alertForError(*errorWithGXError(noContentGXError()));
}

pf::Ref<GXAlertController> GXBaseAppliance::alertControllerForNoRemoteContent() {
    return GXAlertController::alertForError(*errorWithGXError(noRemoteContentGXError()));
}

std::string GXBaseAppliance::accessibilityLabel() {
    return GXAXJoinLabels(previewErrorText().value_or(""), previewErrorSubtext().value_or(""));
}

bool GXBaseAppliance::isEqual(const pf::Object& other) const {
    // Equality rests on the info and not on the concrete class: two appliances of different
    // subclasses with equal infos are equal.
    auto* appliance = dynamic_cast<const GXBaseAppliance*>(&other);
    return appliance && appliance->_applianceInfo->isEqual(*_applianceInfo);
}

// Taken from the info, like isEqual, so that equal appliances hash alike.
size_t GXBaseAppliance::hash() const { return _applianceInfo->hash(); }

std::string GXBaseAppliance::description() const {
    return pf::format("%@ %@", pf::Object::description(), _applianceInfo->name().value_or("(null)"));
}
