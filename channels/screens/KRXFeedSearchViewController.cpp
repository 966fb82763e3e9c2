#include "channels/screens/KRXFeedSearchViewController.h"

#include "platform/base/Strings.h"

#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedMenuItemElement.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedSearchElement.h"
#include "channels/pages/KRXFeedSearchResultsElement.h"
#include "channels/pages/KRXFeedSearchTermMenuItemElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Strings.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXSearchView.h"

namespace {

// Log lines name a URL by scheme, host and path: its query may carry what the user typed.
std::string loggedURL(const std::string& text) {
    const pf::URL url = pf::URL::URLWithString(text);
    if (!url) return "(unreadable URL)";
    return url.scheme() + "://" + url.host() + url.percentEncodedPath();
}

}  // namespace

// The loader

KRXFeedSearchResultsLoader::KRXFeedSearchResultsLoader(std::string searchTerm, std::string baseURLString,
                                                       pf::Ref<GXMerchant> merchant)
    : _searchTerm(std::move(searchTerm)), _baseURLString(std::move(baseURLString)), _merchant(std::move(merchant)) {}

KRXFeedSearchResultsLoader::~KRXFeedSearchResultsLoader() {
    if (_document) _document->cancel();
}

std::string KRXFeedSearchResultsLoader::escapedTerm(const std::string& term) {
    // What is legal anywhere in a URL stays as typed, except the three characters a query would
    // read as its own separators; everything else, "%", "#" and spaces among it, is escaped.
    static constexpr std::string_view kLegalInURL = "-_.!~*'();/?:@$,";
    std::string escaped;
    for (char c : pf::percentEncode(term, kLegalInURL)) {
        if (c == '&')
            escaped += "%26";
        else if (c == '=')
            escaped += "%3D";
        else if (c == '+')
            escaped += "%2B";
        else
            escaped += c;
    }
    return escaped;
}

void KRXFeedSearchResultsLoader::load() {
    _loadResultsFromURL(pf::URL::URLWithString(_baseURLString + escapedTerm(_searchTerm)));
}

void KRXFeedSearchResultsLoader::cancel() {
    _cancelled = true;
    _setDocument(nullptr);
}

void KRXFeedSearchResultsLoader::_loadResultsFromURL(const pf::URL& url) {
    if (!url) {
        _KRXLog(3, kKRXFeedParserLog, "Cannot search with the base URL %@", loggedURL(_baseURLString));
        _finishOnMain(pf::Value(), nullptr);
        return;
    }
    _setDocument(KRXURLDocument::documentWithRequestPropertiesForMerchant(pf::make<QVURLRequestProperties>(url), _merchant));
}

void KRXFeedSearchResultsLoader::_setDocument(pf::Ref<KRXURLDocument> document) {
    if (_document) _document->cancel();
    _document = std::move(document);
    if (!_document) return;
    pf::Ref<KRXFeedSearchResultsLoader> self(this);
    pf::Ref<KRXURLDocument> loading = _document;
    _document->loadWithReponseBlock([self, loading] { self->_documentAnswered(loading); });
}

// Any thread: reads the answer, then moves to the main thread before keeping anything.
void KRXFeedSearchResultsLoader::_documentAnswered(const pf::Ref<KRXURLDocument>& document) {
    pf::Value propertyList = document->propertyList();
    pf::Ref<KRXFeedDocument> feedDocument;
    if (propertyList.isNull()) {
        pf::Ref<pf::Error> error;
        feedDocument = KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(*document, &error);
        if (error) {
            const char* kind = error->code() == 2 ? "Validation Error" : error->code() == 3 ? "Script Error" : "Parse Error";
            _KRXLog(3, kKRXFeedParserLog, "%@ in %@: %@", kind, loggedURL(_baseURLString), error->localizedDescription());
            feedDocument = nullptr;
        } else if (!feedDocument || !feedDocument->rootElement()) {
            _KRXLog(3, kKRXFeedParserLog, "Failed to create KRXFeedDocument from search response data.");
            feedDocument = nullptr;
        } else if (!dynamic_cast<KRXFeedSearchResultsElement*>(feedDocument->rootElement().get())) {
            _KRXLog(3, kKRXFeedParserLog, "Root search response element was not a search results element. %@",
                    feedDocument->rootElement()->type());
            feedDocument = nullptr;
        }
    }
    pf::Ref<KRXFeedSearchResultsLoader> self(this);
    KRXPerformBlockOnMainThread([self, document, propertyList, feedDocument] {
        if (self->_cancelled || self->_document != document) return;
        self->_finishOnMain(propertyList, feedDocument);
    });
}

void KRXFeedSearchResultsLoader::_finishOnMain(pf::Value propertyList, pf::Ref<KRXFeedDocument> feedDocument) {
    if (propertyList.isDictionary()) {
        KRXCatalogAgent* store = KRXCatalogAgent::storeAgent();
        pf::URL redirect;
        if (!store || store->storeVersionIsCompatibleForPageDictionary(propertyList, &redirect)) {
            if (store) store->sendPingForItem(propertyList);
            _results = std::move(propertyList);
        } else if (redirect) {
            // A store that keeps sending the search elsewhere is not followed for ever.
            if (++_redirects <= kMaximumRedirects) {
                _loadResultsFromURL(redirect);
                return;
            }
            _KRXLog(3, kKRXFeedParserLog, "Too many store redirects for search %@", loggedURL(_baseURLString));
        }
    } else if (propertyList.isNull()) {
        _resultsFeedDocument = std::move(feedDocument);
    }
    _document = nullptr;
    _post();
}

void KRXFeedSearchResultsLoader::_post() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXFeedSearchResultsReadyNotification, this);
}

// The screen

KRXFeedSearchViewController::KRXFeedSearchViewController(bool previewEnabled) : KRXSearchViewController(previewEnabled) {}

KRXFeedSearchViewController::~KRXFeedSearchViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (KRXSearchView* view = searchView()) {
        view->list()->setDataSource(nullptr);
        view->list()->setDelegate(nullptr);
    }
    if (_searchResultsLoader) _searchResultsLoader->cancel();
}

pf::Ref<KRXFeedSearchViewController> KRXFeedSearchViewController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    auto* page = dynamic_cast<KRXFeedSearchElement*>(element.get());
    if (!page) return nullptr;
    auto screen = pf::make<KRXFeedSearchViewController>(page->showPreview());
    screen->_baseURLString = page->baseURL().value_or("");
    screen->_merchant = page->merchant();
    screen->_searchesEmpty = page->searchesEmptyString();
    screen->setUpList(page->header() ? KRXFeedControlFactory::controlForFeedElement(*page->header()) : nullptr);
    screen->setUpHistory(page->identifier());
    return screen;
}

pf::Ref<KRXFeedSearchViewController> KRXFeedSearchViewController::initWithDictionary(const pf::Value& dictionary) {
    const pf::Value& parameters = dictionary["page-type"]["template-parameters"];
    auto screen = pf::make<KRXFeedSearchViewController>(parameters["show-preview"].boolValue());
    screen->_baseURLString = dictionary["url"].stringValue();
    screen->_merchant = GXMerchant::merchantForObject(dictionary);
    screen->setUpList(KRXFeedControlFactory::controlForDictionaryMerchant(parameters["header"], screen->_merchant));
    screen->setUpHistory(dictionary["identifier"].isString() ? std::optional<std::string>(dictionary["identifier"].stringValue())
                                                            : std::nullopt);
    return screen;
}

void KRXFeedSearchViewController::setUpList(pf::Ref<GXControl> header) {
    KRXSearchView* view = searchView();
    if (header) view->setListHeader(header);
    view->list()->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXFeedSearchViewController>(this)));
    view->list()->setDelegate(pf::IWeak<GXListViewDelegate>(pf::Ref<KRXFeedSearchViewController>(this)));
}

void KRXFeedSearchViewController::setUpHistory(const std::optional<std::string>& identifier) {
    GXTextEntryControl* editor = searchView()->editor();
    if (!identifier) {
        editor->setDisplayTextEntryHistory(false);
        return;
    }
    const std::string client = _merchant ? _merchant->identifier().value_or("") : std::string();
    GXTextEntryHistory::sharedInstance()->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(client, {*identifier}, 0);
    editor->setTextEntryHistoryClientTextEntryBehavior(client, *identifier);
    editor->displayTextEntryHistoryForClientsTextEntryBehaviors({client}, {*identifier});
}

// Searching

bool KRXFeedSearchViewController::_search(const std::string& text) {
    _cancelPreviousSearch();
    _searchResultsLoader = pf::make<KRXFeedSearchResultsLoader>(text, _baseURLString, _merchant);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXFeedSearchViewController::_searchResultsReady, KRXFeedSearchResultsReadyNotification,
        _searchResultsLoader.get());
    _searchResultsLoader->load();
    return true;
}

void KRXFeedSearchViewController::_cancelPreviousSearch() {
    if (!_searchResultsLoader) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, KRXFeedSearchResultsReadyNotification,
                                                                      _searchResultsLoader.get());
    _searchResultsLoader->cancel();
    _searchResultsLoader = nullptr;
}

void KRXFeedSearchViewController::_searchResultsReady(pf::Notification* notification) {
    pf::Ref<KRXFeedSearchResultsLoader> loader(dynamic_cast<KRXFeedSearchResultsLoader*>(notification->object()));
    if (!loader || loader != _searchResultsLoader) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, KRXFeedSearchResultsReadyNotification,
                                                                      loader.get());
    _searchResultsLoader = nullptr;
    const pf::Value answer =
        !loader->results().isNull() ? loader->results()
        : loader->resultsFeedDocument() ? pf::Value(pf::Ref<pf::Object>(loader->resultsFeedDocument()))
                                        : pf::Value();
    _setResultsForSearch(answer, loader->searchTerm());
}

void KRXFeedSearchViewController::_updateSearchResultsSearchString(const pf::Value& results, const std::string& text) {
    _resultsFeedDocument = results.objectValueAs<KRXFeedDocument>();
    _results = _resultsFeedDocument ? pf::Value() : results;
    _headerCache.clear();
    GXListView* list = searchView()->list();
    list->reload();
    const int32_t sections = numberOfSectionsInList(*list).value_or(0);
    int32_t total = 0;
    bool selected = false;
    for (int32_t section = 0; section < sections; ++section) {
        const int32_t rows = rowsIn(section);
        total += rows;
        if (rows > 0 && !selected) {
            list->selectRowAtIndexPath(*pf::IndexPath::make(section, 0));
            selected = true;
        }
    }
    (void)text;
    if (GXAXIsScreenReaderEnabled()) {
        const std::string format =
            GXLocalizedStringManager::accessibilityLocalizedStringForKey(total == 1 ? "ResultsFoundSingular" : "ResultsFoundPlural");
        if (GXSayline* sayline = GXSayline::shared()) sayline->speakString(pf::format(format, total));
    }
}

// The list

pf::Value KRXFeedSearchViewController::sectionsOfResults() const {
    const pf::Value& sections = _results["sections"];
    if (sections.isArray()) return sections;
    pf::Value one = pf::Value::array();
    if (_results.isDictionary()) one.append(_results);
    return one;
}

pf::Ref<KRXFeedElement> KRXFeedSearchViewController::elementAt(int32_t section, int32_t row) const {
    if (!_resultsFeedDocument || section < 0 || row < 0) return nullptr;
    auto* page = dynamic_cast<KRXFeedSearchResultsElement*>(_resultsFeedDocument->rootElement().get());
    if (!page || !page->menu() || size_t(section) >= page->menu()->sections().size()) return nullptr;
    auto* entry = dynamic_cast<KRXFeedMenuSectionElement*>(page->menu()->sections()[size_t(section)].get());
    if (!entry || size_t(row) >= entry->menuItems().size()) return nullptr;
    return entry->menuItems()[size_t(row)];
}

pf::Value KRXFeedSearchViewController::itemAt(int32_t section, int32_t row) const {
    if (section < 0 || row < 0) return pf::Value();
    return sectionsOfResults()[size_t(section)]["items"][size_t(row)];
}

int32_t KRXFeedSearchViewController::rowsIn(int32_t section) const {
    if (section < 0) return 0;
    if (_resultsFeedDocument) {
        auto* page = dynamic_cast<KRXFeedSearchResultsElement*>(_resultsFeedDocument->rootElement().get());
        if (!page || !page->menu() || size_t(section) >= page->menu()->sections().size()) return 0;
        auto* entry = dynamic_cast<KRXFeedMenuSectionElement*>(page->menu()->sections()[size_t(section)].get());
        return entry ? int32_t(entry->menuItems().size()) : 0;
    }
    return int32_t(sectionsOfResults()[size_t(section)]["items"].count());
}

std::optional<int32_t> KRXFeedSearchViewController::numberOfSectionsInList(GXListView&) {
    if (_resultsFeedDocument) {
        auto* page = dynamic_cast<KRXFeedSearchResultsElement*>(_resultsFeedDocument->rootElement().get());
        return page && page->menu() ? int32_t(page->menu()->sections().size()) : 0;
    }
    return int32_t(sectionsOfResults().count());
}

std::optional<int32_t> KRXFeedSearchViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return rowsIn(section);
}

std::optional<pf::Ref<GXControl>> KRXFeedSearchViewController::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (rowsIn(section) == 0) return pf::Ref<GXControl>();
    auto cached = _headerCache.find(section);
    if (cached != _headerCache.end()) return cached->second;
    pf::Ref<GXControl> header;
    if (_resultsFeedDocument) {
        auto* page = dynamic_cast<KRXFeedSearchResultsElement*>(_resultsFeedDocument->rootElement().get());
        auto* entry = dynamic_cast<KRXFeedMenuSectionElement*>(page->menu()->sections()[size_t(section)].get());
        if (entry && entry->header()) header = KRXFeedControlFactory::controlForFeedElement(*entry->header());
    } else {
        const pf::Value& dictionary = sectionsOfResults()[size_t(section)]["header"];
        if (!dictionary.isNull()) header = KRXFeedControlFactory::controlForDictionaryMerchant(dictionary, _merchant);
    }
    if (header) _headerCache[section] = header;
    return header;
}

std::optional<pf::Ref<GXControl>> KRXFeedSearchViewController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                            const pf::IndexPath& path) {
    if (_resultsFeedDocument) {
        pf::Ref<KRXFeedElement> item = elementAt(path.section(), path.row());
        return item ? KRXFeedControlFactory::controlForFeedElement(*item) : pf::Ref<GXControl>();
    }
    const pf::Value item = itemAt(path.section(), path.row());
    if (item.isNull()) return pf::Ref<GXControl>();
    return KRXFeedControlFactory::controlForDictionaryMerchant(item["menu-item"], _merchant);
}

std::optional<float> KRXFeedSearchViewController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    if (_resultsFeedDocument) {
        pf::Ref<KRXFeedElement> item = elementAt(path.section(), path.row());
        if (!item) return std::nullopt;
        return KRXFeedControlFactory::preferredHeightForElement(*item);
    }
    const pf::Value item = itemAt(path.section(), path.row());
    if (item.isNull()) return std::nullopt;
    return KRXFeedControlFactory::preferredHeightForDictionary(item["menu-item"]);
}

bool KRXFeedSearchViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (_resultsFeedDocument) {
        auto* item = dynamic_cast<KRXFeedMenuItemElement*>(elementAt(path->section(), path->row()).get());
        if (item && item->preview())
            searchView()->setPreview(KRXFeedControlFactory::controlForFeedElement(*item->preview()));
        return true;
    }
    const pf::Value item = itemAt(path->section(), path->row());
    if (item.isNull()) return false;
    searchView()->setPreview(KRXFeedControlFactory::controlForDictionaryMerchant(item["preview"], _merchant));
    return true;
}

bool KRXFeedSearchViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_resultsFeedDocument) return false;
    auto* term = dynamic_cast<KRXFeedSearchTermMenuItemElement*>(elementAt(path->section(), path->row()).get());
    if (!term || !term->searchTerm()) return false;
    searchView()->setFocusedSearchViewControl(KRXSearchView::kEditorControl);
    searchWithString(*term->searchTerm());
    return true;
}
