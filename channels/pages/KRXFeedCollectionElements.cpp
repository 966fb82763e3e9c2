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

void KRXFeedMenuElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _initialSelection = childElementAs<KRXFeedInitialSelectionElement>(element, "initialSelection");
    _sections = elementsForChildrenOf(element, "sections");
    _onItemFocused = element.attributeValueForName("onItemFocused");
}

void KRXFeedMenuSectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _menuItems = elementsForChildrenOf(element, "items");
}

void KRXFeedGridElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _columnCount = KRXFeedInt32Value(element.attributeValueForName("columnCount"));
    _defaultSelection = KRXFeedInt32Value(element.attributeValueForName("defaultSelection"));
    _gridItems = elementsForChildrenOf(element, "items");
    _onItemFocused = element.attributeValueForName("onItemFocused");
}

void KRXFeedPagedGridElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _grids = elementsForChildrenNamed(element, "grid");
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

void KRXFeedShelfSectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _shelfItems = elementsForChildrenOf(element, "items");
}

void KRXFeedShowcaseElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _items = elementsForChildrenOf(element, "items");
    _initialSelection = childElementAs<KRXFeedInitialSelectionElement>(element, "initialSelection");
    _locking = KRXFeedBoolValue(element.attributeValueForName("locking"));
    _onItemFocused = element.attributeValueForName("onItemFocused");
}

void KRXFeedTableElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _columnDefinitions = elementsForChildrenOf(element, "columnDefinitions");
    _rows = elementsForChildrenOf(element, "rows");
}

void KRXFeedTableColumnDefinitionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _alignment = element.attributeValueForName("alignment");
    _width = KRXFeedInt32Value(element.attributeValueForName("width"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedTableRowElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    for (const auto& child : element.childElements())
        if (auto cell = elementForChild(*child)) _columns.push_back(std::move(cell));
}
