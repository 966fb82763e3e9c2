#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/pages/KRXFeedDialogElement.h"
#include "channels/pages/KRXFeedFieldText.h"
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

void KRXFeedPreviewElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("preview", KRXFeedFieldText(_preview));
}

void KRXFeedPreviewElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _preview);
}

void KRXFeedDialogElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _message = textOfChild(element, "description");
}

void KRXFeedDialogElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("message", KRXFeedFieldText(_message));
}

void KRXFeedOptionListElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _footnote = textOfChild(element, "footnote");
    _autoSelectSingleItem = KRXFeedBoolValue(element.attributeValueForName("autoSelectSingleItem"));
    _items = elementsForChildrenOf(element, "items");
}

void KRXFeedOptionListElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("footnote", KRXFeedFieldText(_footnote));
    fields.emplace_back("autoSelectSingleItem", KRXFeedFieldText(_autoSelectSingleItem));
    fields.emplace_back("items", KRXFeedFieldText(_items));
}

void KRXFeedOptionListElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _items);
}

void KRXFeedGenericCollectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _preview = elementForFirstChildOf(element, "preview");
    _menu = childElementAs<KRXFeedMenuElement>(element, "menu");
    _listDescription = textOfChild(element, "description");
}

void KRXFeedGenericCollectionElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("header", KRXFeedFieldText(_header));
    fields.emplace_back("preview", KRXFeedFieldText(_preview));
    fields.emplace_back("menu", KRXFeedFieldText(_menu));
    fields.emplace_back("listDescription", KRXFeedFieldText(_listDescription));
}

void KRXFeedGenericCollectionElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
    KRXFeedAppendChildren(children, _preview);
    KRXFeedAppendChildren(children, _menu);
}

void KRXFeedListByNavigationElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedWithNavigation<KRXFeedGenericCollectionElement>::readXMLElement(element);
}

void KRXFeedViewWithNavigationBarElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedWithNavigation<KRXFeedRootElement>::readXMLElement(element);
}

void KRXFeedSearchElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _baseURL = textOfChild(element, "baseURL");
    _showPreview = KRXFeedBoolValue(element.attributeValueForName("showPreview"));
    if (auto value = element.attributeValueForName("searchesEmptyString"))
        _searchesEmptyString = KRXFeedBoolValue(value);
}

void KRXFeedSearchElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("header", KRXFeedFieldText(_header));
    fields.emplace_back("baseURL", KRXFeedFieldText(_baseURL));
    fields.emplace_back("showPreview", KRXFeedFieldText(_showPreview));
    fields.emplace_back("searchesEmptyString", KRXFeedFieldText(_searchesEmptyString));
}

void KRXFeedSearchElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
}

void KRXFeedSearchResultsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _menu = childElementAs<KRXFeedMenuElement>(element, "menu");
}

void KRXFeedSearchResultsElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("menu", KRXFeedFieldText(_menu));
}

void KRXFeedSearchResultsElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _menu);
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

void KRXFeedAuthenticationElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("accountNameTitle", KRXFeedFieldText(_accountNameTitle));
    fields.emplace_back("accountNameInstructions", KRXFeedFieldText(_accountNameInstructions));
    fields.emplace_back("accountNameLabel", KRXFeedFieldText(_accountNameLabel));
    fields.emplace_back("accountNameFootnote", KRXFeedFieldText(_accountNameFootnote));
    fields.emplace_back("accountPasswordTitle", KRXFeedFieldText(_accountPasswordTitle));
    fields.emplace_back("accountPasswordInstructions",
                        KRXFeedFieldText(_accountPasswordInstructions));
    fields.emplace_back("accountPasswordLabel", KRXFeedFieldText(_accountPasswordLabel));
    fields.emplace_back("connectionString", KRXFeedFieldText(_connectionString));
    fields.emplace_back("failureTitle", KRXFeedFieldText(_failureTitle));
    fields.emplace_back("failureInstructions", KRXFeedFieldText(_failureInstructions));
    fields.emplace_back("urlToLoadAfterAuth", KRXFeedFieldText(_urlToLoadAfterAuth));
}

void KRXFeedAuthenticationElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
}

void KRXFeedTopShelfElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _columnCount = KRXFeedInt32Value(element.attributeValueForName("columnCount"));
    _refreshIntervalSec = KRXFeedInt32Value(element.attributeValueForName("refreshInterval"));
    _sections = elementsForChildrenOf(element, "sections");
}

void KRXFeedTopShelfElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("columnCount", KRXFeedFieldText(_columnCount));
    fields.emplace_back("refreshIntervalSec", KRXFeedFieldText(_refreshIntervalSec));
    fields.emplace_back("sections", KRXFeedFieldText(_sections));
}

void KRXFeedTopShelfElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _sections);
}

void KRXFeedScriptArrayElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    for (const auto& script : element.childElementsByName("script"))
        if (auto source = script->attributeValueForName("src"))
            _scriptURLs.push_back(std::move(*source));
}

void KRXFeedScriptArrayElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("scriptURLs", KRXFeedFieldText(_scriptURLs));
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
            KRXFeedRatingElement::elementWithXMLElementMerchantParent(*rating, ownMerchant(),
                                                                      this));
    _summary = textOfChild(element, "summary");
    _footnote = textOfChild(element, "footnote");
    _table = childElementAs<KRXFeedTableElement>(element, "table");
    _labeledList = childElementAs<KRXFeedLabeledListElement>(element, "labeledList");
    _centerShelf =
        pf::dynamicCast<KRXFeedShelfElement>(elementForFirstChildOf(element, "centerShelf"));
    _divider = pf::dynamicCast<KRXFeedDividerElement>(elementForFirstChildOf(element, "divider"));
    _bottomShelf =
        pf::dynamicCast<KRXFeedShelfElement>(elementForFirstChildOf(element, "bottomShelf"));
    _moreInfo = pf::dynamicCast<KRXFeedGenericCollectionElement>(
        elementForFirstChildOf(element, "moreInfo"));
    // A centred detail page has no room below it: the shelf and divider are dropped.
    if (!KRXFeedBoolValue(element.attributeValueForName("verticallyCentered"))) return;
    if (_divider || _bottomShelf)
        _KRXLog(3, "FEED_PARSER",
                "Cannot include a bottomShelf or divider when itemDetail is verticallyCentered");
    _divider = nullptr;
    _bottomShelf = nullptr;
    _verticallyCentered = true;
}

void KRXFeedItemDetailElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("subtitle", KRXFeedFieldText(_subtitle));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("defaultImage", KRXFeedFieldText(_defaultImage));
    fields.emplace_back("rightImage", KRXFeedFieldText(_rightImage));
    fields.emplace_back("ratingElement", KRXFeedFieldText(_ratingElement));
    fields.emplace_back("summary", KRXFeedFieldText(_summary));
    fields.emplace_back("footnote", KRXFeedFieldText(_footnote));
    fields.emplace_back("table", KRXFeedFieldText(_table));
    fields.emplace_back("labeledList", KRXFeedFieldText(_labeledList));
    fields.emplace_back("centerShelf", KRXFeedFieldText(_centerShelf));
    fields.emplace_back("divider", KRXFeedFieldText(_divider));
    fields.emplace_back("bottomShelf", KRXFeedFieldText(_bottomShelf));
    fields.emplace_back("moreInfo", KRXFeedFieldText(_moreInfo));
    fields.emplace_back("verticallyCentered", KRXFeedFieldText(_verticallyCentered));
}

void KRXFeedItemDetailElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
    KRXFeedAppendChildren(children, _defaultImage);
    KRXFeedAppendChildren(children, _rightImage);
    KRXFeedAppendChildren(children, _ratingElement);
    KRXFeedAppendChildren(children, _table);
    KRXFeedAppendChildren(children, _labeledList);
    KRXFeedAppendChildren(children, _centerShelf);
    KRXFeedAppendChildren(children, _divider);
    KRXFeedAppendChildren(children, _bottomShelf);
    KRXFeedAppendChildren(children, _moreInfo);
}

void KRXFeedShelfListElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _centerShelf =
        pf::dynamicCast<KRXFeedShelfElement>(elementForFirstChildOf(element, "centerShelf"));
    _menu = childElementAs<KRXFeedMenuElement>(element, "menu");
}

void KRXFeedShelfListElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("header", KRXFeedFieldText(_header));
    fields.emplace_back("centerShelf", KRXFeedFieldText(_centerShelf));
    fields.emplace_back("menu", KRXFeedFieldText(_menu));
}

void KRXFeedShelfListElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
    KRXFeedAppendChildren(children, _centerShelf);
    KRXFeedAppendChildren(children, _menu);
}

void KRXFeedStandingsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _standingsItems = elementsForChildrenOf(element, "items");
}

void KRXFeedStandingsElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("header", KRXFeedFieldText(_header));
    fields.emplace_back("standingsItems", KRXFeedFieldText(_standingsItems));
}

void KRXFeedStandingsElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
    KRXFeedAppendChildren(children, _standingsItems);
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

void KRXFeedScrollingTextElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("text", KRXFeedFieldText(_text));
    fields.emplace_back("buttons", KRXFeedFieldText(_buttons));
    fields.emplace_back("initialSelection", KRXFeedFieldText(_initialSelection));
}

void KRXFeedScrollingTextElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _buttons);
}

void KRXFeedMediaBrowserElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderWithCountAndButtonsElement>(
        elementForFirstChildOf(element, "header"));
    _initialSelection = childElementAs<KRXFeedInitialSelectionElement>(element, "initialSelection");
    _items = optionalElementsForChildrenOf(element, "items");
    _gridLayout = element.attributeValueForName("gridLayout").value_or("square");
}

void KRXFeedMediaBrowserElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("header", KRXFeedFieldText(_header));
    fields.emplace_back("initialSelection", KRXFeedFieldText(_initialSelection));
    fields.emplace_back("items", KRXFeedFieldText(_items));
    fields.emplace_back("gridLayout", KRXFeedFieldText(_gridLayout));
}

void KRXFeedMediaBrowserElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
    KRXFeedAppendChildren(children, _initialSelection);
    KRXFeedAppendChildren(children, _items);
}
