#include "channels/screens/KRXFeedShelfListController.h"

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedShelfElement.h"
#include "channels/pages/KRXFeedShelfListElement.h"
#include "channels/pages/KRXShelfListView.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/lists/GXMediaShelfView.h"

namespace {

// Element pages name their rows "shelfList", page dictionaries all their parts "shelf-list":
// each template set keys on its own name.
constexpr const char* kElementRowTemplate = "shelfList";
constexpr const char* kDictionaryTemplate = "shelf-list";

KRXFeedShelfListElement* shelfListOf(const pf::Ref<KRXFeedRootElement>& element) {
    return dynamic_cast<KRXFeedShelfListElement*>(element.get());
}

KRXFeedMenuSectionElement* sectionOf(KRXFeedShelfListElement& page, int32_t section) {
    const pf::Ref<KRXFeedMenuElement>& menu = page.menu();
    if (!menu || section < 0 || size_t(section) >= menu->sections().size()) return nullptr;
    return dynamic_cast<KRXFeedMenuSectionElement*>(menu->sections()[size_t(section)].get());
}

}  // namespace

KRXFeedShelfListController::KRXFeedShelfListController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXFeedShelfListController::KRXFeedShelfListController(const pf::Value& dictionary) : KRXFeedController(dictionary) {}

KRXFeedShelfListController::~KRXFeedShelfListController() {
    if (_shelfListView && _shelfListView->bottomList()) _shelfListView->bottomList()->setDataSource(nullptr);
}

pf::Ref<KRXFeedShelfListController> KRXFeedShelfListController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    if (!shelfListOf(element)) return nullptr;
    auto screen = pf::make<KRXFeedShelfListController>(element);
    if (!screen->_setUpFromElement()) return nullptr;
    return screen;
}

pf::Ref<KRXFeedShelfListController> KRXFeedShelfListController::initWithDictionary(const pf::Value& dictionary) {
    auto screen = pf::make<KRXFeedShelfListController>(dictionary);
    if (!screen->_setUpFromDictionary()) return nullptr;
    return screen;
}

void KRXFeedShelfListController::_makeBottomList() {
    auto list = pf::make<GXListView>();
    _shelfListView->setBottomList(list);
    list->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXFeedShelfListController>(this)));
    if (pf::Ref<pf::IndexPath> selection = initialSelection()) {
        list->selectRowAtIndexPath(*selection);
        _shelfListView->setDefaultFocus(list.get());
    }
}

void KRXFeedShelfListController::_setHeaderFromElement() {
    KRXFeedShelfListElement* page = shelfListOf(feedElement());
    if (!page) return;
    if (!page->header()) {
        _shelfListView->setHeaderControl(nullptr);
        return;
    }
    if (pf::Ref<GXControl> header =
            KRXFeedControlFactory::controlForFeedElementTemplateName(*page->header(), kDictionaryTemplate))
        _shelfListView->setHeaderControl(header);
}

bool KRXFeedShelfListController::_setUpFromElement() {
    KRXFeedShelfListElement* page = shelfListOf(feedElement());
    _shelfListView = pf::make<KRXShelfListView>();
    setView(_shelfListView);
    if (page->header())
        if (pf::Ref<GXControl> header =
                KRXFeedControlFactory::controlForFeedElementTemplateName(*page->header(), kDictionaryTemplate))
            _shelfListView->setHeaderControl(header);
    _makeBottomList();
    if (page->centerShelf()) {
        pf::Ref<GXControl> made =
            KRXFeedControlFactory::controlForFeedElementTemplateName(*page->centerShelf(), kDictionaryTemplate);
        if (pf::Ref<GXMediaShelfView> shelf = pf::dynamicCast<GXMediaShelfView>(made)) {
            _shelfListView->setCenterShelf(shelf);
            // The shelf keeps its posters while it scrolls, so that they need not be made again.
            if (auto* source = dynamic_cast<KRXFeedDataSource*>(shelf->dataSource().get())) source->setCacheControls(true);
        }
    }
    return true;
}

bool KRXFeedShelfListController::_setUpFromDictionary() {
    const pf::Value page = data();
    _shelfListView = pf::make<KRXShelfListView>();
    setView(_shelfListView);
    _shelfListView->setHeaderControl(KRXFeedControlFactory::controlForDictionaryMerchantTemplateName(
        page["page-type"]["template-parameters"]["header"], merchant(), std::string(kDictionaryTemplate)));
    _makeBottomList();
    const pf::Value& centerShelf = page["center-shelf"];
    pf::Ref<GXControl> made =
        KRXFeedControlFactory::controlForDictionaryMerchantTemplateName(centerShelf, merchant(), std::string(kDictionaryTemplate));
    pf::Ref<GXMediaShelfView> shelf = pf::dynamicCast<GXMediaShelfView>(made);
    if (made && !shelf) {
        _KRXLog(3, kKRXFeedParserLog, "Invalid type for center shelf data:%@", centerShelf);
        _shelfListView->bottomList()->setDataSource(nullptr);
        return false;
    }
    _shelfListView->setCenterShelf(shelf);
    return true;
}

// Rows

pf::Value KRXFeedShelfListController::itemsOfSection(int32_t section) const {
    const pf::Value page = data();
    const pf::Value& sections = page["sections"];
    if (sections.isArray()) return sections[size_t(section)]["items"];
    return section == 0 ? page["items"] : pf::Value();
}

int32_t KRXFeedShelfListController::rowsInSection(int32_t section) const {
    if (section < 0) return 0;
    if (KRXFeedShelfListElement* page = shelfListOf(feedElement())) {
        KRXFeedMenuSectionElement* entry = sectionOf(*page, section);
        return entry ? int32_t(entry->menuItems().size()) : 0;
    }
    if (!data().isDictionary()) return 0;
    return int32_t(itemsOfSection(section).count());
}

std::optional<int32_t> KRXFeedShelfListController::numberOfSectionsInList(GXListView&) {
    if (KRXFeedShelfListElement* page = shelfListOf(feedElement()))
        return page->menu() ? int32_t(page->menu()->sections().size()) : 0;
    const pf::Value& sections = data()["sections"];
    return sections.isArray() ? int32_t(sections.count()) : 1;
}

std::optional<int32_t> KRXFeedShelfListController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return rowsInSection(section);
}

pf::Ref<KRXFeedElement> KRXFeedShelfListController::_elementAtIndexPath(const pf::IndexPath& path) const {
    KRXFeedShelfListElement* page = shelfListOf(feedElement());
    KRXFeedMenuSectionElement* entry = page ? sectionOf(*page, path.section()) : nullptr;
    if (!entry || path.row() < 0 || size_t(path.row()) >= entry->menuItems().size()) return nullptr;
    return entry->menuItems()[size_t(path.row())];
}

std::optional<pf::Ref<GXControl>> KRXFeedShelfListController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                           const pf::IndexPath& path) {
    if (shelfListOf(feedElement())) {
        pf::Ref<KRXFeedElement> item = _elementAtIndexPath(path);
        if (!item) return pf::Ref<GXControl>();
        return KRXFeedControlFactory::controlForFeedElementTemplateName(*item, kElementRowTemplate);
    }
    const pf::Value items = itemsOfSection(path.section());
    if (path.row() < 0 || size_t(path.row()) >= items.count()) return pf::Ref<GXControl>();
    return KRXFeedControlFactory::controlForDictionaryMerchantTemplateName(items[size_t(path.row())]["menu-item"], merchant(),
                                                                          std::string(kDictionaryTemplate));
}

// Only the first section can hold the starting row; a selection elsewhere is told and ignored.
pf::Ref<pf::IndexPath> KRXFeedShelfListController::initialSelection() const {
    const int32_t rows = rowsInSection(0);
    if (KRXFeedShelfListElement* page = shelfListOf(feedElement())) {
        const pf::Ref<KRXFeedMenuElement>& menu = page->menu();
        if (!menu || !menu->initialSelection()) return nullptr;
        const std::vector<uint64_t> path = menu->initialSelection()->indexPath().value_or(std::vector<uint64_t>{});
        const uint64_t section = path.size() > 0 ? path[0] : 0;
        const uint64_t row = path.size() > 1 ? path[1] : 0;
        if (section == 0 && row < uint64_t(rows)) return pf::IndexPath::make(0, int32_t(row));
        _KRXLog(3, kKRXFeedParserLog, "Cannot select row:%lu section:%lu because this is out of bounds of the list", row,
                section);
        return nullptr;
    }
    const pf::Value parameters = data()["page-type"]["template-parameters"];
    const pf::Value& index = parameters["initially-selected-list-index"];
    if (index.isNumber()) {
        const uint64_t n = uint64_t(index.intValue());
        if (n < uint64_t(rows)) return pf::IndexPath::make(0, int32_t(n));
        _KRXLog(3, kKRXFeedParserLog, "Cannot select index %lu because there are only %lu rows", n, uint64_t(rows));
    }
    const pf::Value& selection = parameters["initial-selection"];
    if (selection["row"].isNumber()) {
        const uint64_t row = uint64_t(selection["row"].intValue());
        const uint64_t section = uint64_t(selection["section"].intValue());
        if (section == 0 && row < uint64_t(rows)) return pf::IndexPath::make(0, int32_t(row));
        _KRXLog(3, kKRXFeedParserLog, "Cannot select row:%lu section:%lu because this is out of bound sof the list", row,
                section);
    }
    return nullptr;
}

// Updates

bool KRXFeedShelfListController::_canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int) {
    if (dynamic_cast<KRXFeedShelfListElement*>(&element)) return true;
    _KRXLog(3, kKRXFeedParserLog, "Expected %@ in update but got %@", "shelfList", GXClassName(element));
    return false;
}

// The shelf and list stay; their contents come from the new page.
void KRXFeedShelfListController::_handleUpdateWithFeedElementLoadType(KRXFeedRootElement&, int) {
    _setHeaderFromElement();
    if (GXListView* list = _shelfListView->bottomList()) list->reload();
    KRXFeedShelfListElement* page = shelfListOf(feedElement());
    GXMediaShelfView* shelf = _shelfListView->centerShelf();
    if (!page || !shelf) return;
    if (auto* source = dynamic_cast<KRXFeedDataSource*>(shelf->dataSource().get()))
        source->updateShelfWithFeedElement(*shelf, page->centerShelf());
}
