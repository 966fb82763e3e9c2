#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/pages/KRXFeedDialogElement.h"
#include "channels/pages/KRXFeedGenericCollectionElement.h"
#include "channels/pages/KRXFeedItemDetailElement.h"
#include "channels/pages/KRXFeedListByNavigationElement.h"
#include "channels/pages/KRXFeedMediaBrowserElement.h"
#include "channels/pages/KRXFeedOptionListElement.h"
#include "channels/pages/KRXFeedPreviewElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedScriptArrayElement.h"
#include "channels/pages/KRXFeedScrollingTextElement.h"
#include "channels/pages/KRXFeedSearchElement.h"
#include "channels/pages/KRXFeedSearchResultsElement.h"
#include "channels/pages/KRXFeedShelfListElement.h"
#include "channels/pages/KRXFeedStandingsElement.h"
#include "channels/pages/KRXFeedTopShelfElement.h"
#include "channels/pages/KRXFeedViewWithNavigationBarElement.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLNode.h"

void KRXFeedPreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    auto children = element.childElements();
    if (!children.empty()) _preview = elementForChild(*children.front());
}

void KRXFeedDialogElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _message = textOfChild(element, "description");
}

void KRXFeedOptionListElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _footnote = textOfChild(element, "footnote");
    _autoSelectSingleItem = KRXFeedBoolValue(element.attributeValueForName("autoSelectSingleItem"));
    _items = elementsForChildrenOf(element, "items");
}

void KRXFeedGenericCollectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _preview = elementForFirstChildOf(element, "preview");
    _menu = childElementAs<KRXFeedMenuElement>(element, "menu");
    _listDescription = textOfChild(element, "description");
}

void KRXFeedListByNavigationElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedGenericCollectionElement::readXMLElement(element);
    if (auto navigation = element.childElementByName("navigation"))
        _currentIndex = KRXFeedInt32Value(navigation->attributeValueForName("currentIndex"));
    _navigationItems = elementsForChildrenOf(element, "navigation");
    _onNavigate = element.attributeValueForName("onNavigate");
}

void KRXFeedViewWithNavigationBarElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    if (auto navigation = element.childElementByName("navigation"))
        _currentIndex = KRXFeedInt32Value(navigation->attributeValueForName("currentIndex"));
    _navigationItems = elementsForChildrenOf(element, "navigation");
    _onNavigate = element.attributeValueForName("onNavigate");
}

void KRXFeedSearchElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _baseURL = textOfChild(element, "baseURL");
    _showPreview = KRXFeedBoolValue(element.attributeValueForName("showPreview"));
    if (auto value = element.attributeValueForName("searchesEmptyString"))
        _searchesEmptyString = KRXFeedBoolValue(value);
}

void KRXFeedSearchResultsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _menu = childElementAs<KRXFeedMenuElement>(element, "menu");
}

void KRXFeedAuthenticationElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _accountNameTitle = textOfChild(element, "accountNameTitle");
    _accountNameInstructions = textOfChild(element, "accountNameInstructions");
    _accountNameLabel = textOfChild(element, "accountNameLabel");
    _accountNameFootnote = textOfChild(element, "accountNameFootnote");
    _accountPasswordTitle = textOfChild(element, "accountPasswordTitle");
    _accountPasswordInstructions = textOfChild(element, "accountPasswordInstructions");
    _accountPasswordLabel = textOfChild(element, "accountPasswordLabel");
    _connectionString = textOfChild(element, "connectionString");
    _failureTitle = textOfChild(element, "failureTitle");
    _failureInstructions = textOfChild(element, "failureInstructions");
    _urlToLoadAfterAuth = textOfChild(element, "urlToLoadAfterAuth");
}

void KRXFeedTopShelfElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _columnCount = KRXFeedInt32Value(element.attributeValueForName("columnCount"));
    _refreshIntervalSec = KRXFeedInt32Value(element.attributeValueForName("refreshInterval"));
    _sections = elementsForChildrenOf(element, "sections");
}

void KRXFeedScriptArrayElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    for (const auto& script : element.childElementsByName("script"))
        if (auto source = script->attributeValueForName("src")) _scriptURLs.push_back(std::move(*source));
}

void KRXFeedItemDetailElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _defaultImage = childElementAs<KRXFeedImageElement>(element, "defaultImage");
    _rightImage = childElementAs<KRXFeedImageElement>(element, "rightImage");
    // The rating is always a rating element, whatever the factory holds for "rating".
    if (auto rating = element.childElementByName("rating"))
        _ratingElement = pf::dynamicCast<KRXFeedRatingElement>(
            KRXFeedRatingElement::elementWithXMLElementMerchantParent(*rating, ownMerchant(), this));
    _summary = textOfChild(element, "summary");
    _footnote = textOfChild(element, "footnote");
    _table = childElementAs<KRXFeedTableElement>(element, "table");
    _labeledList = childElementAs<KRXFeedLabeledListElement>(element, "labeledList");
    _centerShelf = pf::dynamicCast<KRXFeedShelfElement>(elementForFirstChildOf(element, "centerShelf"));
    _divider = pf::dynamicCast<KRXFeedDividerElement>(elementForFirstChildOf(element, "divider"));
    _bottomShelf = pf::dynamicCast<KRXFeedShelfElement>(elementForFirstChildOf(element, "bottomShelf"));
    _moreInfo = pf::dynamicCast<KRXFeedGenericCollectionElement>(elementForFirstChildOf(element, "moreInfo"));
    // A centred detail page has no room below it: the shelf and divider are dropped.
    if (!KRXFeedBoolValue(element.attributeValueForName("verticallyCentered"))) return;
    if (_divider || _bottomShelf)
        _KRXLog(3, "FEED_PARSER", "Cannot include a bottomShelf or divider when itemDetail is verticallyCentered");
    _divider = nullptr;
    _bottomShelf = nullptr;
    _verticallyCentered = true;
}

void KRXFeedShelfListElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _centerShelf = pf::dynamicCast<KRXFeedShelfElement>(elementForFirstChildOf(element, "centerShelf"));
    _menu = childElementAs<KRXFeedMenuElement>(element, "menu");
}

void KRXFeedStandingsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _standingsItems = elementsForChildrenOf(element, "items");
}

void KRXFeedScrollingTextElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _text = textOfChild(element, "text");
    _buttons = optionalElementsForChildrenOf(element, "buttons");
    // Anything that names no button, negative values included, selects the first.
    const int64_t selection = KRXFeedInt32Value(element.attributeValueForName("initialSelection"));
    const int64_t count = _buttons ? int64_t(_buttons->size()) : 0;
    _initialSelection = selection >= 0 && selection < count ? int32_t(selection) : 0;
}

void KRXFeedMediaBrowserElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderWithCountAndButtonsElement>(elementForFirstChildOf(element, "header"));
    _initialSelection = childElementAs<KRXFeedInitialSelectionElement>(element, "initialSelection");
    _items = optionalElementsForChildrenOf(element, "items");
    _gridLayout = element.attributeValueForName("gridLayout").value_or("square");
}
