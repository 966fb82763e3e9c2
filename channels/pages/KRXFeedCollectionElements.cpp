#include "channels/pages/KRXFeedFieldText.h"
#include "channels/pages/KRXFeedGridElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedPagedGridElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedShelfElement.h"
#include "channels/pages/KRXFeedShelfSectionElement.h"
#include "channels/pages/KRXFeedShowcaseElement.h"
#include "channels/pages/KRXFeedSubScrollerElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/pages/KRXFeedTableElement.h"
#include "channels/pages/KRXFeedTableRowElement.h"
#include "channels/screens/PFColorFeedAdditions.h"
#include "platform/services/KRXXMLNode.h"

void KRXFeedSubScrollerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _scrollerItems = elementsForChildrenOf(element, "items");
}

void KRXFeedSubScrollerElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("header", KRXFeedFieldText(_header));
    fields.emplace_back("scrollerItems", KRXFeedFieldText(_scrollerItems));
}

void KRXFeedSubScrollerElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
    KRXFeedAppendChildren(children, _scrollerItems);
}

void KRXFeedMenuElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _initialSelection = childElementAs<KRXFeedInitialSelectionElement>(element, "initialSelection");
    _sections = elementsForChildrenOf(element, "sections");
    _onItemFocused = element.attributeValueForName("onItemFocused");
}

void KRXFeedMenuElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("initialSelection", KRXFeedFieldText(_initialSelection));
    fields.emplace_back("sections", KRXFeedFieldText(_sections));
    fields.emplace_back("onItemFocused", KRXFeedFieldText(_onItemFocused));
}

void KRXFeedMenuElement::appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _initialSelection);
    KRXFeedAppendChildren(children, _sections);
}

void KRXFeedMenuSectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _menuItems = elementsForChildrenOf(element, "items");
}

void KRXFeedMenuSectionElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("header", KRXFeedFieldText(_header));
    fields.emplace_back("menuItems", KRXFeedFieldText(_menuItems));
}

void KRXFeedMenuSectionElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
    KRXFeedAppendChildren(children, _menuItems);
}

void KRXFeedGridElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _columnCount = KRXFeedInt32Value(element.attributeValueForName("columnCount"));
    _defaultSelection = KRXFeedInt32Value(element.attributeValueForName("defaultSelection"));
    _gridItems = elementsForChildrenOf(element, "items");
    _onItemFocused = element.attributeValueForName("onItemFocused");
    // A selection the grid does not hold selects its first item.
    if (_defaultSelection < 0 || size_t(_defaultSelection) >= _gridItems.size())
        _defaultSelection = 0;
}

void KRXFeedGridElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("columnCount", KRXFeedFieldText(_columnCount));
    fields.emplace_back("defaultSelection", KRXFeedFieldText(_defaultSelection));
    fields.emplace_back("gridItems", KRXFeedFieldText(_gridItems));
    fields.emplace_back("onItemFocused", KRXFeedFieldText(_onItemFocused));
}

void KRXFeedGridElement::appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _gridItems);
}

void KRXFeedPagedGridElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _grids = elementsForChildrenNamed(element, "grid");
}

void KRXFeedPagedGridElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("grids", KRXFeedFieldText(_grids));
}

void KRXFeedPagedGridElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _grids);
}

void KRXFeedShelfElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _columnCount = KRXFeedInt32Value(element.attributeValueForName("columnCount"));
    _center = KRXFeedBoolValue(element.attributeValueForName("center"));
    _sections = elementsForChildrenOf(element, "sections");
    _onItemFocused = element.attributeValueForName("onItemFocused");
    if (auto color = element.attributeValueForName("selectionColor"))
        _selectionColor = colorWithRGBHexString(*color);
}

void KRXFeedShelfElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("columnCount", KRXFeedFieldText(_columnCount));
    fields.emplace_back("center", KRXFeedFieldText(_center));
    fields.emplace_back("sections", KRXFeedFieldText(_sections));
    fields.emplace_back("onItemFocused", KRXFeedFieldText(_onItemFocused));
    fields.emplace_back("selectionColor", KRXFeedFieldText(_selectionColor));
}

void KRXFeedShelfElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _sections);
}

void KRXFeedShelfSectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _shelfItems = elementsForChildrenOf(element, "items");
}

void KRXFeedShelfSectionElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("shelfItems", KRXFeedFieldText(_shelfItems));
}

void KRXFeedShelfSectionElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _shelfItems);
}

void KRXFeedShowcaseElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _items = elementsForChildrenOf(element, "items");
    _initialSelection = childElementAs<KRXFeedInitialSelectionElement>(element, "initialSelection");
    _locking = KRXFeedBoolValue(element.attributeValueForName("locking"));
    _onItemFocused = element.attributeValueForName("onItemFocused");
}

void KRXFeedShowcaseElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("items", KRXFeedFieldText(_items));
    fields.emplace_back("initialSelection", KRXFeedFieldText(_initialSelection));
    fields.emplace_back("locking", KRXFeedFieldText(_locking));
    fields.emplace_back("onItemFocused", KRXFeedFieldText(_onItemFocused));
}

void KRXFeedShowcaseElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _items);
    KRXFeedAppendChildren(children, _initialSelection);
}

void KRXFeedTableElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _columnDefinitions = elementsForChildrenOf(element, "columnDefinitions");
    _rows = elementsForChildrenOf(element, "rows");
}

void KRXFeedTableElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("columnDefinitions", KRXFeedFieldText(_columnDefinitions));
    fields.emplace_back("rows", KRXFeedFieldText(_rows));
}

void KRXFeedTableElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _columnDefinitions);
    KRXFeedAppendChildren(children, _rows);
}

void KRXFeedTableColumnDefinitionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _alignment = element.attributeValueForName("alignment");
    _width = KRXFeedInt32Value(element.attributeValueForName("width"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedTableColumnDefinitionElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("alignment", KRXFeedFieldText(_alignment));
    fields.emplace_back("width", KRXFeedFieldText(_width));
    fields.emplace_back("styleKeyValues", KRXFeedFieldText(_styleKeyValues));
}

void KRXFeedTableRowElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    for (const auto& child : element.childElements())
        if (auto cell = elementForChild(*child)) _columns.push_back(std::move(cell));
}

void KRXFeedTableRowElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("columns", KRXFeedFieldText(_columns));
}

void KRXFeedTableRowElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _columns);
}
