#include "channels/pages/KRXFeedAdornedShelfElement.h"
#include "channels/pages/KRXFeedBaseballLineScorePreviewElement.h"
#include "channels/pages/KRXFeedHeadToHeadBannerElement.h"
#include "channels/pages/KRXFeedImagePreviewElement.h"
#include "channels/pages/KRXFeedImageWithLabelsElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedLabeledListElement.h"
#include "channels/pages/KRXFeedNavigationItemElement.h"
#include "channels/pages/KRXFeedPopUpMenuElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedStandingsItemElement.h"
#include "channels/pages/KRXFeedTextDetailColumnElement.h"
#include "channels/pages/KRXFeedTextDetailElement.h"
#include "platform/services/KRXXMLNode.h"
#include "ui/core/theme/GXColors.h"
#include <algorithm>

void KRXFeedBaseballLineScorePreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _banners = optionalElementsForChildrenOf(element, "banners");
    _leftLabel = textOfChild(element, "leftLabel");
    _rightLabel = textOfChild(element, "rightLabel");
    _teamsTable = childElementAs<KRXFeedTableElement>(element, "teamsTable");
    _inningsTable = childElementAs<KRXFeedTableElement>(element, "inningsTable");
    _summaryTable = childElementAs<KRXFeedTableElement>(element, "summaryTable");
}

void KRXFeedHeadToHeadBannerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _backgroundImage = childElementAs<KRXFeedImageElement>(element, "backgroundImage");
    _leftImage = childElementAs<KRXFeedImageElement>(element, "leftImage");
    _rightImage = childElementAs<KRXFeedImageElement>(element, "rightImage");
    _imageSeparatorText = textOfChild(element, "imageSeparatorText");
}

void KRXFeedStandingsItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _backgroundImage = childElementAs<KRXFeedImageElement>(element, "backgroundImage");
    _table = childElementAs<KRXFeedTableElement>(element, "table");
}

void KRXFeedImageWithLabelsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _labels = optionalElementsForChildrenOf(element, "labels");
}

void KRXFeedImagePreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _label = textOfChild(element, "label");
}

void KRXFeedNavigationItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _url = textOfChild(element, "url");
    _urlType = textOfChild(element, "urlType");
}

void KRXFeedInitialSelectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    auto index = [](const std::string& text) {
        return uint64_t(std::max<int64_t>(0, KRXFeedIntegerValue(text)));
    };
    auto path = element.childElementByName("indexPath");
    if (path && !path->childElements().empty()) {
        _indexPath.emplace();
        for (const auto& step : path->childElements()) _indexPath->push_back(index(step->textContent()));
    } else if (auto row = element.childElementByName("row")) {
        _indexPath = std::vector<uint64_t>{index(textOfChild(element, "section").value_or("0")), index(row->textContent())};
    }
    if (auto date = element.childElementByName("relevanceDate")) _relevanceDate = KRXFeedDateValue(date->textContent());
}

void KRXFeedPopUpMenuElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _sections = elementsForChildrenOf(element, "sections");
}

void KRXFeedAdornedShelfElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedShelfElement::readXMLElement(element);
    _backgroundImage = childElementAs<KRXFeedImageElement>(element, "backgroundImage");
    _titleImage = childElementAs<KRXFeedImageElement>(element, "titleImage");
    _logoImage = childElementAs<KRXFeedImageElement>(element, "logoImage");
    _actionButton = childElementAs<KRXFeedActionButtonElement>(element, "actionButton");
    _slug = textOfChild(element, "slug");
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
}

void KRXFeedLabeledListElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    if (auto definitions = element.childElementByName("labelDefinitions"))
        for (const auto& title : definitions->childElementsByName("title")) _titles.push_back(title->textContent());
    _labels = elementsForChildrenOf(element, "labelDescriptions");
}

void KRXFeedTextDetailElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _columns = elementsForChildrenNamed(element, "column");
    _buttonText = textOfChild(element, "buttonText");
    if (auto color = element.attributeValueForName("backgroundColor"))
        _backgroundColor = GXCreateColorFromRGBAString(*color);
}

void KRXFeedTextDetailColumnElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    if (auto title = element.childElementByName("title"))
        if (auto color = title->attributeValueForName("color"))
            _titleColor = GXCreateColorFromRGBAString(*color);
    if (!_titleColor) _titleColor = PFColor::colorWithRGBA(1, 1, 1, 1);
    _sections = elementsForChildrenNamed(element, "textSection");
}
