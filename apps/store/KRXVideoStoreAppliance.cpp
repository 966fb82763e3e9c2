/*
 * Turns a category identifier of a store appliance into the controller to show for it.
 * controllerForIdentifierArgs looks the category up, tests for the special kinds in a fixed order
 * and leaves the rest to the catalog screen. A search category gets a search screen joined to an
 * agent for that category, with its history set up from the category's own settings. The subclass
 * decides only which top shelf is made.
 */
#include "apps/store/KRXVideoStoreAppliance.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "platform/store/QVURLRequestProperties.h"
#include "shell/mainmenu/KRXApplianceController.h"
#include "merchants/GXMerchant.h"
#include "apps/store/KRXMovieTrailersController.h"
#include "apps/store/KRXStoreTopShelfController.h"
#include "apps/store/KRXVideoStoreSearchAgent.h"
#include "store/catalog/KRXVideoStorePage.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXController.h"
#include "ui/widgets/KRXSearchController.h"

namespace {

// True when something stands before the suffix: movies-purchased has 16 characters, so its last 10
// are compared from position 6, while the bare suffix is refused. The size test must come first,
// since the subtraction would wrap around for a shorter name.
bool isPurchasedCategory(const std::string& identifier) {
    const std::string suffix = "-purchased";
    return identifier.size() > suffix.size() && identifier.compare(identifier.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

KRXVideoStoreAppliance::KRXVideoStoreAppliance(pf::Ref<GXApplianceInfo> info) : GXBaseAppliance(std::move(info)) {}

KRXVideoStoreAppliance::~KRXVideoStoreAppliance() = default;

pf::Ref<GXController> KRXVideoStoreAppliance::applianceController() {
    return pf::make<KRXApplianceController>(pf::IRef<GXAppliance>(this));
}

pf::Ref<pf::Object> KRXVideoStoreAppliance::topShelfController() {
    // Made on first request and not in the constructor, where the subclass's override cannot be
    // reached yet. Later requests get the same shelf, with the titles it has read.
    if (!_topShelfController) _topShelfController = makeTopShelfController();
    return _topShelfController;
}

pf::Ref<GXController> KRXVideoStoreAppliance::controllerForIdentifierArgs(const std::string& identifier,
                                                                         const pf::Value&) {
    // Only the categories the appliance shows open (parental controls or the store may leave one out).
    pf::Ref<GXApplianceCategory> category = categoryWithIdentifier(identifier);
    if (!category) return nullptr;
    // The order decides between kinds: a purchased category that also has a history client gets
    // the no-content alert, not the search screen.
    if (identifier == kTrailersCategory) return pf::make<KRXMovieTrailersController>();
    if (isPurchasedCategory(identifier)) return pf::Ref<GXController>(alertControllerForNoContent());
    if (category->textEntryHistoryStorageClient()) return _searchControllerForCategory(*category);
    return storePageControllerForCategory(*this, identifier);
}

pf::Ref<GXController> KRXVideoStoreAppliance::_searchControllerForCategory(const GXApplianceCategory& category) {
    const std::string identifier = category.identifier().value_or("");
    auto agent = pf::make<KRXVideoStoreSearchAgent>(pf::IRef<GXAppliance>(this), identifier);
    pf::Ref<KRXSearchController> screen = KRXSearchController::initWithSearchAgent(agent);
    // Typed searches are kept, and offered again, under the descriptor's history clients.
    screen->setTextEntryHistoryClientTextEntryBehavior(category.textEntryHistoryStorageClient(),
                                                       category.textEntryHistoryStorageBehavior());
    // A category that lists no display clients or behaviors passes empty lists here.
    screen->displayTextEntryHistoryForClientsTextEntryBehaviors(
        category.textEntryHistoryDisplayClients().value_or(std::vector<std::string>{}),
        category.textEntryHistoryDisplayBehaviors().value_or(std::vector<std::string>{}));
    return screen;
}

pf::Ref<GXController> KRXVideoStoreAppliance::storePageControllerForCategory(GXBaseAppliance& appliance,
                                                                             const std::string& identifier) {
    pf::URL page = KRXVideoStorePage::pageURLForCategory(identifier);
    KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker();
    // The maker is called only when there is a page to show. A missing page, a missing maker and a
    // controller without the catalog interface all leave the cast below null, and so end in the
    // same alert.
    pf::Ref<GXController> controller = page && maker ? maker() : nullptr;
    auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(controller.get());
    if (!catalog) return pf::Ref<GXController>(appliance.alertControllerForNoRemoteContent());
    // The catalog pointer is a second view of the object that controller holds, so it needs no
    // reference of its own. The page is set before the screen is handed out.
    catalog->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(page), GXMerchant::lmrs());
    return controller;
}
