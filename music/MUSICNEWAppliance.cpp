/*
 * Answers the main menu's questions about Music: which categories it has, which screen an
 * identifier opens, and how the Lumora Match offer is worded and pictured. The answers are worked
 * out on the spot from parental controls, the cloud client, the appliance shell and the store
 * front's menu. The identifiers handed out by loadCategories come back to
 * controllerForIdentifierArgs when a category is opened. As no category list is stored,
 * invalidateCategories only announces a change, and observers get the new list by asking again.
 */
#include "music/MUSICNEWAppliance.h"

#include "music/MUSICTopShelfController.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "music/MusicApplianceShellInterface.h"
#include "music/MusicCloudController.h"
#include "music/MusicController.h"
#include "music/MusicMainController.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"

#include <mutex>

namespace {

constexpr int32_t kHiddenAccessMode = 1;
constexpr int kSearchHistoryItems = 20;

// The setting is looked up under kLibraryCategory, not under the purchases category that the menu
// shows. Without a parental control manager nothing is hidden.
bool hiddenByParentalControls() {
    auto* parental = GXParentalControlManagerInterface::shared();
    // A stored "hide" holds whether or not Restrictions are on at the moment.
    return parental &&
           parental->accessModeForApplianceCategoryIdentifier(kMusicApplianceIdentifier,
                                                              MUSICNEWAppliance::kLibraryCategory) == kHiddenAccessMode;
}

std::string musicString(const std::string& key) { return GXApplianceLocalizedString(key, kMusicApplianceIdentifier); }

}  // namespace

MUSICNEWAppliance::MUSICNEWAppliance(pf::Ref<GXApplianceInfo> info) : _applianceInfo(std::move(info)) {
    PF_CHECK(_applianceInfo);
    // The Music entry's own searches keep a history of their own, registered once.
    static std::once_flag registered;
    // One registration serves all instances; the flag is shared by them, so only the first
    // constructor call runs the block.
    std::call_once(registered, [] {
        if (auto* history = GXTextEntryHistoryInterface::shared())
            history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kSearchHistoryClient, {"search"},
                                                                             kSearchHistoryItems);
    });
}

MUSICNEWAppliance::~MUSICNEWAppliance() = default;

// Purchase is tested first, so the enabled flag matters only to a buyer: not bought gives the
// Verdanza title, bought and on the enabled one, bought and off the purchased one.
std::string MUSICNEWAppliance::purchasesCategoryTitleKey() {
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    if (!cloud->isFennickPurchased()) return "MusicVerdanzaPurchasedCategory";
    return cloud->isFennickEnabled() ? "MusicLumoraMatchEnabledCategory" : "MusicLumoraMatchPurchasedCategory";
}

std::vector<pf::Ref<GXApplianceCategory>> MUSICNEWAppliance::loadCategories() {
    if (hiddenByParentalControls()) return {};
    std::vector<pf::Ref<GXApplianceCategory>> descriptorCategories;
    if (auto* shell = MusicApplianceShellInterface::shared())
        descriptorCategories = shell->descriptorCategoriesForAppliance(_applianceInfo);
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    // One of the two offers is enough. With neither, the descriptor's categories are withheld too
    // and the entry comes out empty.
    if (!cloud->isVerdanzaAvailableInStoreFront() && !cloud->isFennickAvailableInStoreFront()) return {};

    auto purchases = GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(
        musicString(purchasesCategoryTitleKey()), std::string(kPurchasesCategory), kPurchasesCategoryOrder);
    purchases->setIsStoreDependent(true);
    std::vector<pf::Ref<GXApplianceCategory>> categories{purchases};
    // The bound is exclusive: of descriptor orders 50, 99 and 100 only 100 is kept. The purchases
    // category, with order 50, is added directly and does not pass this test.
    for (auto& category : descriptorCategories)
        if (category->preferredOrder() > kHighestHiddenDescriptorOrder) categories.push_back(std::move(category));
    return categories;
}

void MUSICNEWAppliance::invalidateCategories() {
    // An observer may drop the last outside reference while being told, so the object holds itself
    // until both calls are done.
    pf::Ref<MUSICNEWAppliance> protectedThis(this);
    willChangeValueForKey("applianceCategories");
    didChangeValueForKey("applianceCategories");
}

pf::Ref<MusicMainController> MUSICNEWAppliance::musicCloudMainController() {
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    using Menu = MusicMainController;
    std::vector<uint32_t> items{Menu::kShuffleSongs, Menu::kSearch};
    if (cloud->isFennickEnabled()) {
        if (cloud->isFennickMerrowEnabled()) items.push_back(Menu::kMerrowMixes);
        items.push_back(Menu::kPlaylists);
    }
    // The loop takes in every code from kMusicVideos to kComposers, so a menu code added between
    // them becomes a row here, and changing their numbers changes the row order.
    for (uint32_t code = Menu::kMusicVideos; code <= Menu::kComposers; ++code) items.push_back(code);
    if (cloud->isFennickAvailableInStoreFront() && !cloud->isFennickPurchased()) items.push_back(Menu::kVerdanzaUpsell);

    auto screen = pf::make<MusicMainController>(cloud, kKRXDataClientTypeCloudMusic);
    screen->setControllerMenuItems(std::move(items));
    screen->setTextEntryClient(std::string(MusicController::kCloudTextEntryClient));
    // Only the purchase decides here, whereas purchasesCategoryTitleKey also looks at whether the
    // service is switched on.
    const std::string title = musicString(cloud->isFennickPurchased() ? "MusicLumoraMatchEnabledCategory"
                                                                      : "MusicVerdanzaLibraryCategory");
    screen->setSpinnerLoadingText(title);
    screen->mediaMenuView()->setTitle(title);
    return screen;
}

pf::Ref<GXController> MUSICNEWAppliance::controllerForIdentifierArgs(const std::string& identifier,
                                                                    const pf::Value& args) {
    // The physical test goes first so that a missing link gets its own alert. Both tests precede
    // the identifier, so an unknown one also gets an alert while offline.
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable())
        return GXNetworkAlertController::networkAvailabilityAlertController();
    if (!pf::NetworkUtilities::isInternetAvailable())
        return GXNetworkAlertController::internetAvailabilityAlertController();
    if (identifier == kPurchasesCategory || identifier == kLibraryCategory || identifier == kMatchSignInCategory)
        return pf::make<MusicCloudController>();
    // The descriptor's store categories open what every store appliance opens for them; the
    // caller gets a controller even for an identifier nobody knows.
    pf::Ref<GXController> screen;
    if (auto* shell = MusicApplianceShellInterface::shared())
        screen = shell->storeCategoryControllerForAppliance(_applianceInfo, identifier, args);
    return screen ? screen : pf::make<GXController>();
}

pf::Ref<pf::Object> MUSICNEWAppliance::topShelfController() {
    return pf::make<MUSICTopShelfController>(pf::IRef<GXAppliance>(this));
}

std::string MUSICNEWAppliance::localizedSearchTitle() const { return musicString("MusicStoreSearchMusic"); }

pf::Ref<GXController> MUSICNEWAppliance::applianceController() {
    auto* shell = MusicApplianceShellInterface::shared();
    return shell ? shell->applianceControllerForAppliance(pf::IRef<GXAppliance>(this)) : nullptr;
}

// Goes through the whole menu instead of stopping at the first hit, because a second item of the
// same name makes the choice ambiguous and yields null.
pf::Value MUSICNEWAppliance::matchStoreCategory() {
    const pf::Value menu = KRXStoreFront::sharedInstance()->menuDefinitionForMediaType(GXMediaType::song()->canonicalName());
    pf::Value found;
    int matches = 0;
    for (const pf::Value& item : menu["items"].arrayValue()) {
        if (item["canonical-name"].isString() && item["canonical-name"].stringValue() == kAboutLumoraMatchItem) {
            found = item;
            ++matches;
        }
    }
    return matches == 1 ? found : pf::Value();
}

std::optional<std::string> MUSICNEWAppliance::matchLogoPath() {
    pf::Value artwork = matchStoreCategory()["artwork-url"];
    if (KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared()) {
        // Held as a value of its own, since artwork is overwritten from it. For a display height
        // of 1080, a dictionary stored under 1080 replaces the artwork and its url is used;
        // anything else leaves the plain url in play.
        const pf::Value sized = artwork[settings->resourceDisplayHeight()];
        if (sized.isDictionary()) artwork = sized;
    }
    const pf::Value& url = artwork["url"];
    if (!url.isString() || url.stringValue().empty()) return std::nullopt;
    return url.stringValue();
}

std::optional<std::string> MUSICNEWAppliance::_descriptionKeyForStoreCategory(const pf::Value& category) {
    const pf::Value& name = category["canonical-name"];
    if (name.isString() && name.stringValue() == kAboutLumoraMatchItem) return std::string("MusicLumoraMatchSubscribe");
    return std::nullopt;
}

// When matchStoreCategory gives null the name is no string, and the answer is none.
std::optional<std::string> MUSICNEWAppliance::aboutLumoraMatchDescriptionKey() {
    return _descriptionKeyForStoreCategory(matchStoreCategory());
}
