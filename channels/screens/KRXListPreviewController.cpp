#include "channels/screens/KRXListPreviewController.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedGenericCollectionElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedLinkElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedMenuItemElement.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedPreviewElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXLoadedPage.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

using F = KRXFeedControlFactory;
using Episode = KRXListWatchedMarksInterface::Episode;

constexpr const char* kManuallyDimmedKey = "kKRXMenuItemManuallyDimmed";
constexpr const char* kLoadedMetadataKey = "music.store.control.loaded.metadata";
constexpr float kListHeaderSpacer = 20;
constexpr double kShowInfoTimeout = 30.0;
// Accessory types of a row's mark: partly watched, unwatched.
constexpr int32_t kPartlyWatchedAccessory = 20;
constexpr int32_t kUnwatchedAccessory = 19;

const pf::Value& templateParameters(const pf::Value& page) { return page["page-type"]["template-parameters"]; }

bool samePath(const pf::IndexPath* a, const pf::IndexPath* b) {
    if (!a || !b) return a == b;
    return a->isEqual(*b);
}

// The mark parameters of a row item, when it is an episode with an id and a duration.
std::optional<Episode> episodeOfItem(const pf::Value& item) {
    const pf::Value& menuItem = item["menu-item"];
    pf::Value source = menuItem["auto-blue-dot"];
    if (!source.isDictionary()) source = menuItem["event-handlers"]["play"]["parameters"]["offer"];
    const pf::Value& itemID = source["item-id"];
    const pf::Value& duration = source["duration"];
    if (!itemID.isNumber() || !duration.isNumber() || source["media-type"].stringValue() != "tv-episode")
        return std::nullopt;
    return Episode{itemID.intValue(), duration.doubleValue()};
}

}  // namespace

// Creation

KRXListPreviewController::KRXListPreviewController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXListPreviewController::KRXListPreviewController(const pf::Value& dictionary) : KRXFeedController(dictionary) {}

pf::Ref<KRXListPreviewController> KRXListPreviewController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    return made<KRXListPreviewController>(element);
}

pf::Ref<KRXListPreviewController> KRXListPreviewController::initWithDictionary(const pf::Value& dictionary) {
    return made<KRXListPreviewController>(dictionary);
}

void KRXListPreviewController::_setUp() {
    if (pf::Ref<KRXFeedRootElement> element = feedElement(); element && !feedDocument())
        setFeedDocument(element->ownerDocument());
    if (!feedElement()) setUpWatchedMarks();
    _mediaMenuView = _createMediaMenuView();
    setView(_createView());
    _updateListHeader();
    if (KRXFeedGenericCollectionElement* element = genericElement())
        _mediaMenuView->setListDescription(element->listDescription());
    if (_dimUnselectedOnFocusOut) {
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXListPreviewController::_manageDimming, kGXControlFocusChangedNotification, _mediaMenuView->list());
        setIsListDimmed(false);
    }
}

pf::Ref<GXMediaMenuView> KRXListPreviewController::_createMediaMenuView() {
    auto view = pf::make<GXMediaMenuView>();
    view->list()->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXListPreviewController>(this)));
    view->list()->setDelegate(pf::IWeak<GXListViewDelegate>(pf::Ref<KRXListPreviewController>(this)));
    return view;
}

pf::Ref<GXControl> KRXListPreviewController::_createView() { return _mediaMenuView; }

KRXListPreviewController::~KRXListPreviewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_previewLoadTimer) _previewLoadTimer->invalidate();
    if (_documentForPreviewChange) _documentForPreviewChange->cancel();
    if (_mediaMenuView && _mediaMenuView->list()) {
        _mediaMenuView->list()->setDataSource(nullptr);
        _mediaMenuView->list()->setDelegate(nullptr);
    }
}

// The page's shape

KRXFeedGenericCollectionElement* KRXListPreviewController::genericElement() const {
    return dynamic_cast<KRXFeedGenericCollectionElement*>(feedElement().get());
}

std::optional<std::string> KRXListPreviewController::pageTemplateName() const {
    if (pf::Ref<KRXFeedRootElement> element = feedElement()) return element->type();
    const pf::Value& name = data()["page-type"]["template-name"];
    if (name.isString()) return name.stringValue();
    return std::nullopt;
}

std::string KRXListPreviewController::pageID() const {
    if (pf::Ref<KRXFeedRootElement> element = feedElement()) return element->identifier().value_or("");
    return data()["identifier"].stringValue();
}

pf::Value KRXListPreviewController::headerDictionary() const { return templateParameters(data())["header"]; }

// Without "sections" the page itself is the one section.
pf::Value KRXListPreviewController::sectionsOfPage() const {
    const pf::Value page = data();
    const pf::Value& sections = page["sections"];
    if (sections.isArray()) return sections;
    if (!page.isDictionary()) return pf::Value::array();
    return pf::Value::array({page});
}

int32_t KRXListPreviewController::rowsInSection(int32_t section) const {
    if (section < 0) return 0;
    if (KRXFeedGenericCollectionElement* element = genericElement()) {
        KRXFeedMenuElement* menu = element->menu().get();
        if (!menu || size_t(section) >= menu->sections().size()) return 0;
        auto* entry = dynamic_cast<KRXFeedMenuSectionElement*>(menu->sections()[size_t(section)].get());
        return entry ? int32_t(entry->menuItems().size()) : 0;
    }
    if (feedElement()) return 0;
    const pf::Value sections = sectionsOfPage();
    if (size_t(section) >= sections.count()) return 0;
    const pf::Value& items = sections[size_t(section)]["items"];
    return items.isArray() ? int32_t(items.count()) : 0;
}

bool KRXListPreviewController::containsPath(int32_t section, int32_t row) const {
    return row >= 0 && row < rowsInSection(section);
}

pf::Value KRXListPreviewController::itemAt(const pf::IndexPath& path) const {
    if (feedElement() || path.length() < 2 || !containsPath(path.section(), path.row())) return {};
    return sectionsOfPage()[size_t(path.section())]["items"][size_t(path.row())];
}

pf::Ref<KRXFeedElement> KRXListPreviewController::rowElementAt(const pf::IndexPath& path) const {
    KRXFeedGenericCollectionElement* element = genericElement();
    if (!element || path.length() < 2 || !containsPath(path.section(), path.row())) return nullptr;
    auto* section = dynamic_cast<KRXFeedMenuSectionElement*>(element->menu()->sections()[size_t(path.section())].get());
    return section->menuItems()[size_t(path.row())];
}

// Screen life

void KRXListPreviewController::wasPushed() {
    KRXFeedController::wasPushed();
    GXControllerStack* controllers = stack();
    std::optional<std::string> path = controllers ? controllers->stackPathForController(*this) : std::nullopt;
    if (path && !path->empty()) _mediaMenuView->list()->setIdentifier(*path);
}

void KRXListPreviewController::controlWasActivated() {
    pf::Ref<KRXListPreviewController> keep(this);
    KRXFeedController::controlWasActivated();
    if (_shouldUseLmrsPurchasePageBlueDots) {
        if (auto* marks = KRXListWatchedMarksInterface::shared(); marks && !_observingShowData) {
            pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
                this, &KRXListPreviewController::_showInfoChanged, marks->showDataChangedNotificationName(), nullptr);
            _observingShowData = true;
        }
        _reloadMediaMenuViewList();
    }
    if (std::optional<pf::Ref<pf::IndexPath>> row = _initialSelection())
        _mediaMenuView->list()->selectRowAtIndexPath(**row);
}

void KRXListPreviewController::controlWasDeactivated() {
    pf::Ref<KRXListPreviewController> keep(this);
    KRXFeedController::controlWasDeactivated();
    // A covered screen loads no preview for a row the user no longer sees.
    _cancelPreviousLoadPreviewPerformSelector();
    if (_observingShowData) {
        if (auto* marks = KRXListWatchedMarksInterface::shared())
            pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
                this, marks->showDataChangedNotificationName(), nullptr);
        _observingShowData = false;
    }
}

// Page updates

bool KRXListPreviewController::_canHandleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int) {
    if (propertyList["page-type"]["template-name"].stringValue() == "generic-collection") return true;
    _KRXLog(3, kKRXFeedParserLog, "%@ periodic update encountered error %@", "generic-collection",
            propertyList["dialog"]);
    return false;
}

bool KRXListPreviewController::_canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int) {
    if (dynamic_cast<KRXFeedGenericCollectionElement*>(&element)) return true;
    _KRXLog(3, kKRXFeedParserLog, "Expected %@ in update but got %@", "listWithPreview", GXClassName(element));
    return false;
}

void KRXListPreviewController::_handleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int loadType) {
    _updateInternalWithLoadTypeWithPageID(loadType, propertyList["identifier"].stringValue());
}

void KRXListPreviewController::_handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) {
    _updateInternalWithLoadTypeWithPageID(loadType, element.identifier().value_or(""));
}

void KRXListPreviewController::_updateInternalWithLoadTypeWithPageID(int loadType, const std::string& pageID) {
    _forcePreviewRefresh = true;
    _updateListHeader();
    _headerCache.clear();
    GXListView* list = _mediaMenuView->list();
    GXControllerStack* controllers = stack();
    const std::optional<std::string> path = controllers ? controllers->stackPathForController(*this) : std::nullopt;
    if (loadType != kKRXFeedLoadTypeInitial && path && !path->empty() && !pageID.empty())
        list->setIdentifier(pf::format("%@.%@", *path, pageID));
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    _reloadMediaMenuViewList();
    if (loadType == kKRXFeedLoadTypeNavigation) {
        if (std::optional<pf::Ref<pf::IndexPath>> row = _initialSelection()) list->selectRowAtIndexPath(**row);
        else list->restorePersistentSavedSelection();
    }
    pf::Transaction::commit();
}

void KRXListPreviewController::_updateListHeader() {
    pf::Ref<GXControl> header;
    GXControl* current = _mediaMenuView->listHeader();
    if (KRXFeedGenericCollectionElement* element = genericElement()) {
        if (element->header()) {
            header = current ? F::updateControlWithFeedElementTemplateName(*current, *element->header(), element->type())
                             : F::controlForFeedElementTemplateName(*element->header(), element->type());
        }
    } else if (const pf::Value dictionary = headerDictionary(); dictionary.isDictionary()) {
        header = current ? F::updateControlWithDictionaryMerchantTemplateName(*current, dictionary, merchant(),
                                                                              pageTemplateName())
                         : F::controlForDictionaryMerchantTemplateName(dictionary, merchant(), pageTemplateName());
    }
    if (!header) header = GXSpacerControl::spacerWithPixels(GXScaleHeightToScreen(kListHeaderSpacer));
    _installListHeader(std::move(header));
}

void KRXListPreviewController::_installListHeader(pf::Ref<GXControl> header) {
    _mediaMenuView->setListHeader(std::move(header));
}

void KRXListPreviewController::_reloadMediaMenuViewList() {
    if (_shouldUseLmrsPurchasePageBlueDots) _updateDoAnyItemsHaveBlueDotsFlag();
    _mediaMenuView->list()->reload();
}

// Initial selection

std::optional<pf::Ref<pf::IndexPath>> KRXListPreviewController::_initialSelection() {
    const std::string ownerKey = _mediaMenuView->list()->identifier();
    const pf::Value saved = ownerKey.empty() ? pf::Value() : GXMenuSavedState::selectionInfoForOwnerKey(ownerKey);
    const pf::Value& savedDate = saved[GXMenuSavedStateDateKey];
    auto savedIsNewer = [&](const std::optional<pf::Date>& relevance) {
        return relevance && savedDate.isDate() && savedDate.dateValue() > *relevance;
    };
    std::optional<pf::Ref<pf::IndexPath>> answer;
    if (KRXFeedGenericCollectionElement* element = genericElement()) {
        KRXFeedInitialSelectionElement* initial = element->menu() ? element->menu()->initialSelection().get() : nullptr;
        if (initial && initial->indexPath() && initial->indexPath()->size() >= 2) {
            const uint64_t section = (*initial->indexPath())[0], row = (*initial->indexPath())[1];
            if (section > uint64_t(INT32_MAX) || row > uint64_t(INT32_MAX) || !containsPath(int32_t(section), int32_t(row)))
                _KRXLog(3, kKRXFeedParserLog, "Cannot select row:%lu section:%lu because this is out of bounds of the list",
                        row, section);
            else if (!(ownerKey.size() && savedIsNewer(initial->relevanceDate())))
                answer = pf::IndexPath::make(int32_t(section), int32_t(row));
        }
    } else if (!feedElement()) {
        const pf::Value page = data();
        const pf::Value& parameters = templateParameters(page);
        const pf::Value& index = parameters["initially-selected-list-index"];
        if (index.isNumber() && !index.isBool()) {
            const int64_t rows = rowsInSection(0);
            if (index.intValue() >= 0 && index.intValue() < rows) answer = pf::IndexPath::make(0, int32_t(index.intValue()));
            else _KRXLog(3, kKRXFeedParserLog, "Cannot select index %lu because there are only %ld rows", index.intValue(), rows);
        } else if (!index.isNull()) {
            _KRXLog(3, kKRXFeedParserLog, "Expected %@ to be a number but got a %@", "initially-selected-list-index",
                    index.typeName());
        }
        const pf::Value& initial = parameters["initial-selection"];
        if (!answer && initial.isDictionary() && initial["row"].isNumber()) {
            const int64_t row = initial["row"].intValue(), section = initial["section"].intValue(0);
            if (section < 0 || section > INT32_MAX || row > INT32_MAX || !containsPath(int32_t(section), int32_t(row))) {
                _KRXLog(3, kKRXFeedParserLog,
                        "Cannot select row:%lu section:%lu because this is out of bound sof the list", row, section);
                return std::nullopt;
            }
            const pf::Value& relevance = initial["relevance-date"];
            if (relevance.isDate() && savedIsNewer(relevance.dateValue())) return std::nullopt;
            answer = pf::IndexPath::make(int32_t(section), int32_t(row));
        }
        if (!answer && saved.isNull()) {
            const pf::Value sections = sectionsOfPage();
            for (size_t section = 0; section < sections.count() && !answer; ++section)
                if (rowsInSection(int32_t(section)) > 0) answer = pf::IndexPath::make(int32_t(section), 0);
        }
    }
    if (answer && !ownerKey.empty()) GXMenuSavedState::clearSavedSelectionForOwnerKey(ownerKey);
    return answer;
}

// The list's data

std::optional<int32_t> KRXListPreviewController::numberOfSectionsInList(GXListView&) {
    if (KRXFeedGenericCollectionElement* element = genericElement())
        return element->menu() ? int32_t(element->menu()->sections().size()) : 0;
    if (feedElement()) return 0;
    return int32_t(sectionsOfPage().count());
}

std::optional<int32_t> KRXListPreviewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return rowsInSection(section);
}

std::optional<pf::Ref<GXControl>> KRXListPreviewController::listSectionHeaderForSection(GXListView& list, int32_t section) {
    const int32_t sections = numberOfSectionsInList(list).value_or(0);
    if (section < 0 || section >= sections) return pf::Ref<GXControl>();
    if (auto cached = _headerCache.find(section); cached != _headerCache.end()) return cached->second;
    pf::Ref<GXControl> header;
    if (KRXFeedGenericCollectionElement* element = genericElement()) {
        auto* entry = dynamic_cast<KRXFeedMenuSectionElement*>(element->menu()->sections()[size_t(section)].get());
        if (entry && entry->header()) header = F::controlForFeedElementTemplateName(*entry->header(), element->type());
    } else {
        const pf::Value& dictionary = sectionsOfPage()[size_t(section)]["header"];
        if (dictionary.isDictionary())
            header = F::controlForDictionaryMerchantTemplateName(dictionary, merchant(), pageTemplateName());
    }
    if (header) _headerCache[section] = header;
    return header;
}

std::optional<pf::Ref<GXControl>> KRXListPreviewController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                          const pf::IndexPath& path) {
    pf::Ref<GXControl> row;
    if (pf::Ref<KRXFeedElement> element = rowElementAt(path)) {
        row = F::controlForFeedElementTemplateName(*element, pageTemplateName());
    } else if (pf::Value item = itemAt(path); item.isDictionary()) {
        pf::Value menuItem = item["menu-item"];
        if (item["preview"].isDictionary() && menuItem.isDictionary())
            menuItem.setObjectForKey(item["preview"], "KRXExtraParentMetadata");
        row = F::controlForDictionaryMerchantTemplateName(menuItem, merchant(), pageTemplateName());
    }
    if (!row) return pf::Ref<GXControl>();
    prepareRowForDimming(*row, path);
    if (!feedElement()) decorateWithWatchedMark(*row, path);
    return row;
}

std::optional<std::string> KRXListPreviewController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (pf::Ref<KRXFeedElement> element = rowElementAt(path)) return element->identifier();
    const pf::Value item = itemAt(path);
    if (item["identifier"].isString()) return item["identifier"].stringValue();
    return std::nullopt;
}

std::optional<pf::Ref<pf::IndexPath>> KRXListPreviewController::listIndexPathForItemID(GXListView& list,
                                                                                      const std::string& itemID) {
    const int32_t sections = numberOfSectionsInList(list).value_or(0);
    for (int32_t section = 0; section < sections; ++section)
        for (int32_t row = 0; row < rowsInSection(section); ++row) {
            pf::Ref<pf::IndexPath> path = pf::IndexPath::make(section, row);
            if (listItemIDForIndexPath(list, *path) == itemID) return path;
        }
    return pf::Ref<pf::IndexPath>();
}

std::optional<float> KRXListPreviewController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    if (pf::Ref<KRXFeedElement> element = rowElementAt(path)) return F::preferredHeightForElement(*element);
    return F::preferredHeightForDictionary(itemAt(path)["menu-item"]);
}

bool KRXListPreviewController::listWasActivated(GXListView& list) {
    pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
    if (selected) listDidFocusItemAtIndexPath(list, selected.get());
    return true;
}

bool KRXListPreviewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    pf::Ref<KRXListPreviewController> keep(this);
    _updatePreviewForIndexPath(*path);
    KRXFeedGenericCollectionElement* element = genericElement();
    if (element && element->menu() && element->menu()->onItemFocused() && !element->menu()->onItemFocused()->empty())
        _onItemFocusedIndexPath(*element->menu()->onItemFocused(), *path);
    return true;
}

// Left empty on the box: a select goes to the list's own item, never to the preview.
bool KRXListPreviewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath*) { return false; }

bool KRXListPreviewController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}

// Previews

void KRXListPreviewController::_updatePreviewForIndexPath(const pf::IndexPath& path) {
    // The row's own preview first, else the page's.
    pf::Ref<KRXFeedElement> previewElement;
    pf::Value previewDictionary;
    pf::Ref<pf::IndexPath> key;
    if (KRXFeedGenericCollectionElement* element = genericElement()) {
        auto* row = dynamic_cast<KRXFeedMenuItemElement*>(rowElementAt(path).get());
        if (row && row->preview()) {
            previewElement = row->preview();
            key = pf::IndexPath::make(path.section(), path.row());
        } else {
            previewElement = element->preview();
        }
    } else if (!feedElement()) {
        const pf::Value& own = itemAt(path)["preview"];
        if (own.isDictionary() && own.count() > 0) {
            previewDictionary = own;
            key = pf::IndexPath::make(path.section(), path.row());
        } else if (const pf::Value& page = data()["preview"]; page.isDictionary() && page.count() > 0) {
            previewDictionary = page;
        }
    }
    const bool hasPreview = previewElement || previewDictionary.isDictionary();

    if (samePath(key.get(), _lastPreviewIndexPath.get())) {
        if (!_forcePreviewRefresh) return;
        _sharedPreviewControl = nullptr;
        _forcePreviewRefresh = false;
    } else if (_forcePreviewRefresh) {
        _sharedPreviewControl = nullptr;
        _forcePreviewRefresh = false;
    }
    // Any focus change ends the preview load under way, pending or sent: the row the focus has
    // left would otherwise get its preview shown later, or made the shared one.
    _cancelPreviousLoadPreviewPerformSelector();
    _cancelDocumentRequest(_documentForPreviewChange);
    if (!key && _sharedPreviewControl) {
        _lastPreviewIndexPath = nullptr;
        _mediaMenuView->setPreview(_sharedPreviewControl);
        return;
    }
    if (!(key && samePath(key.get(), _lastPreviewIndexPath.get()) && hasPreview)) _mediaMenuView->setPreview(nullptr);
    _lastPreviewIndexPath = key;
    if (!hasPreview) return;

    std::optional<std::string> linkURL;
    bool isLink = false;
    if (auto* link = dynamic_cast<KRXFeedLinkElement*>(previewElement.get())) {
        isLink = true;
        linkURL = link->url();
    } else if (previewDictionary["type"].stringValue() == "link") {
        isLink = true;
        if (previewDictionary["url"].isString()) linkURL = previewDictionary["url"].stringValue();
    }
    if (isLink) {
        pf::Weak<KRXListPreviewController> weak(this);
        _previewLoadTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kLinkedPreviewDelay, false, [weak, linkURL](pf::Timer*) {
                if (auto screen = weak.strongRef()) {
                    screen->_previewLoadTimer = nullptr;
                    screen->_loadPreviewForURL(linkURL);
                }
            });
        _previousLoadPreviewURL = linkURL.value_or("");
        return;
    }
    if (previewElement) _updatePreviewWithElement(*previewElement);
    else _updatePreviewWithPropertyList(previewDictionary);
}

void KRXListPreviewController::_cancelPreviousLoadPreviewPerformSelector() {
    if (_previewLoadTimer) _previewLoadTimer->invalidate();
    _previewLoadTimer = nullptr;
    _previousLoadPreviewURL.reset();
}

void KRXListPreviewController::showPreviewControl(const pf::Ref<GXControl>& made) {
    if (made.get() != _mediaMenuView->preview()) _mediaMenuView->setPreview(made);
    if (!_lastPreviewIndexPath) _sharedPreviewControl = made;
}

void KRXListPreviewController::_updatePreviewWithElement(KRXFeedElement& preview) {
    if (GXScrollControl* scroller = _mediaMenuView->scroller(); scroller && scroller->scrolling()) return;
    GXControl* current = _mediaMenuView->preview();
    showPreviewControl(current ? F::updateControlWithFeedElementTemplateName(*current, preview, pageTemplateName())
                               : F::controlForFeedElementTemplateName(preview, pageTemplateName()));
}

void KRXListPreviewController::_updatePreviewWithPropertyList(const pf::Value& preview) {
    if (GXScrollControl* scroller = _mediaMenuView->scroller(); scroller && scroller->scrolling()) return;
    GXControl* current = _mediaMenuView->preview();
    showPreviewControl(
        current ? F::updateControlWithDictionaryMerchantTemplateName(*current, preview, merchant(), pageTemplateName())
                : F::controlForDictionaryMerchantTemplateName(preview, merchant(), pageTemplateName()));
}

void KRXListPreviewController::_cancelDocumentRequest(pf::Ref<KRXURLDocument>& document) {
    if (!document) return;
    document->cancel();
    document = nullptr;
}

void KRXListPreviewController::_cancelAllDocumentRequests() { _cancelDocumentRequest(_documentForPreviewChange); }

void KRXListPreviewController::_loadPreviewForURL(const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        _KRXLog(3, kKRXFeedParserLog, "Expected URL but got none.");
        return;
    }
    _previousLoadPreviewURL.reset();
    _cancelDocumentRequest(_documentForPreviewChange);
    pf::Ref<KRXURLDocument> document = KRXLoadedPage::startLoading(*url, merchant(), true);
    _documentForPreviewChange = document;
    pf::Weak<KRXListPreviewController> weak(this);
    pf::Weak<KRXURLDocument> loading(document.get());
    document->loadWithReponseBlock([weak, loading] {
        pf::Ref<KRXListPreviewController> screen = weak.strongRef();
        pf::Ref<KRXURLDocument> done = loading.strongRef();
        if (screen && done) screen->_previewDocumentReady(done);
    });
}

void KRXListPreviewController::_previewDocumentReady(const pf::Ref<KRXURLDocument>& document) {
    if (document != _documentForPreviewChange) return;
    pf::Weak<KRXListPreviewController> weak(this);
    pf::DispatchQueue::global()->async([weak, document] {
        const std::string url = pf::format("%@", document->metadataForKey(kLoadedMetadataKey));
        KRXLoadedPage page = KRXLoadedPage::read(*document, url);
        if (!page.isPropertyList) {
            if (!page.document) {
                if (!page.failed) _KRXLog(3, kKRXFeedParserLog, "Failed to create KRXFeedDocument from preview response data.");
                return;
            }
            pf::Ref<KRXFeedRootElement> root = page.document->rootElement();
            if (!root) {
                _KRXLog(3, kKRXFeedParserLog, "Failed to create KRXFeedDocument from preview response data.");
                return;
            }
            if (!dynamic_cast<KRXFeedPreviewElement*>(root.get())) {
                _KRXLog(3, kKRXFeedParserLog, "Root response element was not a preview element. %@", root->type());
                return;
            }
        }
        KRXPerformBlockOnMainThread([weak, document, page] {
            pf::Ref<KRXListPreviewController> screen = weak.strongRef();
            if (!screen || document != screen->_documentForPreviewChange) return;
            screen->_cancelDocumentRequest(screen->_documentForPreviewChange);
            if (!page.isPropertyList) {
                auto* root = static_cast<KRXFeedPreviewElement*>(page.document->rootElement().get());
                screen->_lastPreviewFeedDocument = page.document;
                if (root->preview()) screen->_updatePreviewWithElement(*root->preview());
                return;
            }
            if (!page.propertyList.isDictionary()) {
                _KRXLog(3, kKRXFeedParserLog, "Response dictionary was nil or not a dictionary. %@",
                        page.propertyList.typeName());
                return;
            }
            const pf::Value& preview = page.propertyList["preview"];
            if (!preview.isDictionary()) {
                _KRXLog(3, kKRXFeedParserLog, "Preview response dictionary didn't contain required %@ element.",
                        "preview");
                return;
            }
            screen->_updatePreviewWithPropertyList(preview);
        });
    });
}

// The script of a focus change runs as a function of one parameter, "indexPath", built by the
// script engine's Function constructor: the page's text is never spliced into other source.
void KRXListPreviewController::_onItemFocusedIndexPath(const std::string& script, const pf::IndexPath& path) {
    pf::Ref<KRXFeedDocument> document = feedDocument();
    pf::Ref<KRXJSContext> context = document ? document->javaScriptContext() : nullptr;
    if (!context) return;
    const int32_t section = path.section(), row = path.row();
    context->evaluate([script, section, row](JSContextRef js) {
        JSValueRef exception = nullptr;
        JSObjectRef constructor = KRXObjectRefForPath(js, "Function");
        JSObjectRef function =
            constructor ? KRXJSObjectCallAsConstructor(js, constructor, pf::Value::array({"indexPath", script}), &exception)
                        : nullptr;
        if (!function || exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while compiling onItemFocused script. %@",
                    exception ? KRXYXStringFromException(js, exception) : std::string());
            return;
        }
        JSValueRef indexes[] = {JSValueMakeNumber(js, section), JSValueMakeNumber(js, row)};
        JSValueRef argument = JSObjectMakeArray(js, 2, indexes, &exception);
        if (!exception) JSObjectCallAsFunction(js, function, nullptr, 1, &argument, &exception);
        if (exception)
            _KRXLog(3, kKRXJSLogComponent, "Exception while executing onItemFocused script. %@",
                    KRXYXStringFromException(js, exception));
    });
}

// Dimming

void KRXListPreviewController::_manageDimming(pf::Notification*) {
    GXListView* list = _mediaMenuView->list();
    pf::Ref<pf::IndexPath> selected = list->selectedIndexPath();
    if (!selected) return;
    if (list->isFocused()) {
        setIsListDimmed(false);
        return;
    }
    _selectedRowToHighlight = selected;
    setIsListDimmed(true);
}

void KRXListPreviewController::setIsListDimmed(bool dimmed) {
    if (dimmed == _isListDimmed) return;
    _isListDimmed = dimmed;
    GXListView* list = _mediaMenuView->list();
    GXIndexRange range{};
    const std::vector<pf::Ref<GXControl>>& rows = list->visibleRowsAndRange(&range);
    for (size_t place = 0; place < rows.size(); ++place) {
        auto* row = dynamic_cast<GXMenuItem*>(rows[place].get());
        if (!row) continue;
        if (row->valueForKey(kManuallyDimmedKey).boolValue(false)) row->setDimmed(true);
        else if (int32_t(range.location + place) == list->selectedIndex()) row->setDimmed(false);
        else row->setDimmed(dimmed);
    }
}

void KRXListPreviewController::prepareRowForDimming(GXControl& control, const pf::IndexPath& path) const {
    auto* row = dynamic_cast<GXMenuItem*>(&control);
    if (!row) return;
    row->setValueForKey(row->dimmed(), kManuallyDimmedKey);
    if (_isListDimmed && !samePath(&path, _selectedRowToHighlight.get())) row->setDimmed(true);
}

// Watched marks

void KRXListPreviewController::setUpWatchedMarks() {
    KRXListWatchedMarksInterface* marks = KRXListWatchedMarksInterface::shared();
    const pf::Value page = data();
    if (!marks || !marks->isStoreMerchant(GXMerchant::merchantForObject(page).get())) return;
    const pf::Value& use = templateParameters(page)["use-auto-blue-dots"];
    const bool wanted = use.isNull() ? page["page-type"]["template-name"].stringValue() == "list-by-navigation"
                                     : use.isNumber() && use.boolValue(false);
    std::vector<Episode> episodes = _blueDotParamsForMenuItems();
    if (!wanted || episodes.empty()) return;
    _shouldUseLmrsPurchasePageBlueDots = true;
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXListPreviewController::_blueDotReloadNotification, kBlueDotListReload, this);
    _updateDoAnyItemsHaveBlueDotsFlag();
    std::vector<int64_t> ids;
    for (const Episode& episode : episodes) ids.push_back(episode.itemID);
    marks->fetchShowInfo(ids, kShowInfoTimeout);
}

std::vector<Episode> KRXListPreviewController::_blueDotParamsForMenuItems() const {
    std::vector<Episode> episodes;
    if (feedElement()) return episodes;
    const pf::Value sections = sectionsOfPage();
    for (const pf::Value& section : sections.arrayValue()) {
        if (!section.isDictionary() || !section["items"].isArray()) continue;
        for (const pf::Value& item : section["items"].arrayValue())
            if (item.isDictionary())
                if (std::optional<Episode> episode = episodeOfItem(item)) episodes.push_back(*episode);
    }
    return episodes;
}

std::optional<Episode> KRXListPreviewController::_blueDotParamsForSelectedItem() const {
    if (!_mediaMenuView) return std::nullopt;
    pf::Ref<pf::IndexPath> selected = _mediaMenuView->list()->selectedIndexPath();
    if (!selected) return std::nullopt;
    return episodeOfItem(itemAt(*selected));
}

std::vector<Episode> KRXListPreviewController::selectedEpisodes() const {
    std::optional<Episode> episode = _blueDotParamsForSelectedItem();
    return episode ? std::vector<Episode>{*episode} : std::vector<Episode>{};
}

void KRXListPreviewController::_getBlueDotCountNonBlueDotCount(int* marked, int* unmarked) const {
    int yes = 0, no = 0;
    if (KRXListWatchedMarksInterface* marks = KRXListWatchedMarksInterface::shared())
        for (const Episode& episode : _blueDotParamsForMenuItems()) {
            const int state = marks->watchedStateForEpisode(episode);
            (state == KRXListWatchedMarksInterface::kPartlyWatched || state == KRXListWatchedMarksInterface::kUnwatched
                 ? yes
                 : no)++;
        }
    if (marked) *marked = yes;
    if (unmarked) *unmarked = no;
}

void KRXListPreviewController::_updateDoAnyItemsHaveBlueDotsFlag() {
    int marked = 0;
    _getBlueDotCountNonBlueDotCount(&marked, nullptr);
    _lmrsPurchasePageBlueDots_doAnyItemsHaveBlueDots = marked > 0;
}

void KRXListPreviewController::_showInfoChanged(pf::Notification*) {
    pf::NotificationQueue::defaultQueue()->enqueueNotification(
        pf::Notification::notificationWithNameObjectUserInfo(kBlueDotListReload, pf::Ref<pf::Object>(this)));
}

void KRXListPreviewController::_blueDotReloadNotification(pf::Notification*) { _reloadMediaMenuViewList(); }

void KRXListPreviewController::decorateWithWatchedMark(GXControl& control, const pf::IndexPath& path) const {
    KRXListWatchedMarksInterface* marks = KRXListWatchedMarksInterface::shared();
    if (!_shouldUseLmrsPurchasePageBlueDots || !_lmrsPurchasePageBlueDots_doAnyItemsHaveBlueDots || !marks) return;
    auto* row = dynamic_cast<GXMenuItem*>(&control);
    std::optional<Episode> episode = episodeOfItem(itemAt(path));
    if (!row || !episode) return;
    const int state = marks->watchedStateForEpisode(*episode);
    if (state == KRXListWatchedMarksInterface::kPartlyWatched) row->addAccessoryOfType(kPartlyWatchedAccessory);
    else if (state == KRXListWatchedMarksInterface::kUnwatched) row->addAccessoryOfType(kUnwatchedAccessory);
    row->setForceBlueDotLayout(true);
    row->setDotsTrailImage(true);
}

std::vector<pf::IRef<GXProvider>> KRXListPreviewController::providersForContextMenu() {
    if (!_shouldUseLmrsPurchasePageBlueDots) return KRXFeedController::providersForContextMenu();
    if (!_mediaMenuView->_listIsFocused()) return {};
    KRXListWatchedMarksInterface* marks = KRXListWatchedMarksInterface::shared();
    std::optional<Episode> selected = _blueDotParamsForSelectedItem();
    if (!marks || !selected) return KRXFeedController::providersForContextMenu();
    const int state = marks->watchedStateForEpisode(*selected);
    int marked = 0, unmarked = 0;
    _getBlueDotCountNonBlueDotCount(&marked, &unmarked);
    std::vector<pf::Ref<GXControl>> rows;
    auto add = [&](const char* key, void (KRXListPreviewController::*operation)()) {
        auto row = pf::make<GXMenuItem>();
        row->setTextWithAttributes(localizedStoreString(key), row->centeredTextAttributes());
        row->setSelectionHandler(GXInvocationSelectionHandler::handlerWithTargetSelector(this, operation));
        rows.push_back(row);
    };
    using W = KRXListWatchedMarksInterface;
    if (state == W::kPartlyWatched || state == W::kUnwatched) add("MarkAsWatched", &KRXListPreviewController::_markAsWatched);
    if (state == W::kWatched || state == W::kPartlyWatched) add("MarkAsUnwatched", &KRXListPreviewController::_markAsUnwatched);
    if (marked > 0) add("MarkAllAsWatched", &KRXListPreviewController::_markAllTVEpisodesAsWatched);
    if (unmarked > 0) add("MarkAllAsUnwatched", &KRXListPreviewController::_markAllTVEpisodesAsUnwatched);
    if (rows.empty()) return {};
    return {pf::IRef<GXProvider>(GXMediatorProvider::providerWithControlArray(std::move(rows)))};
}

pf::IRef<GXProvider> KRXListPreviewController::cancelProviderForContextMenu() {
    if (_shouldUseLmrsPurchasePageBlueDots) return nullptr;
    return KRXFeedController::cancelProviderForContextMenu();
}

void KRXListPreviewController::_markAsWatchedBlueDotParams(bool watched, const std::vector<Episode>& episodes) {
    KRXListWatchedMarksInterface* marks = KRXListWatchedMarksInterface::shared();
    if (!marks) return;
    pf::Weak<KRXListPreviewController> weak(this);
    marks->markEpisodes(episodes, watched, [weak] {
        KRXPerformBlockOnMainThread([weak] {
            if (auto screen = weak.strongRef()) screen->dismissContextMenu();
        });
    });
}
