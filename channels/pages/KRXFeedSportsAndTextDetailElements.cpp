#include "channels/pages/KRXFeedAdornedShelfElement.h"
#include "channels/pages/KRXFeedBaseballLineScorePreviewElement.h"
#include "channels/pages/KRXFeedFieldText.h"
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

void KRXFeedBaseballLineScorePreviewElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("banners", KRXFeedFieldText(_banners));
    fields.emplace_back("leftLabel", KRXFeedFieldText(_leftLabel));
    fields.emplace_back("rightLabel", KRXFeedFieldText(_rightLabel));
    fields.emplace_back("teamsTable", KRXFeedFieldText(_teamsTable));
    fields.emplace_back("inningsTable", KRXFeedFieldText(_inningsTable));
    fields.emplace_back("summaryTable", KRXFeedFieldText(_summaryTable));
}

void KRXFeedBaseballLineScorePreviewElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _banners);
    KRXFeedAppendChildren(children, _teamsTable);
    KRXFeedAppendChildren(children, _inningsTable);
    KRXFeedAppendChildren(children, _summaryTable);
}

void KRXFeedHeadToHeadBannerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _backgroundImage = childElementAs<KRXFeedImageElement>(element, "backgroundImage");
    _leftImage = childElementAs<KRXFeedImageElement>(element, "leftImage");
    _rightImage = childElementAs<KRXFeedImageElement>(element, "rightImage");
    _imageSeparatorText = textOfChild(element, "imageSeparatorText");
}

void KRXFeedHeadToHeadBannerElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("backgroundImage", KRXFeedFieldText(_backgroundImage));
    fields.emplace_back("leftImage", KRXFeedFieldText(_leftImage));
    fields.emplace_back("rightImage", KRXFeedFieldText(_rightImage));
    fields.emplace_back("imageSeparatorText", KRXFeedFieldText(_imageSeparatorText));
}

void KRXFeedHeadToHeadBannerElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _backgroundImage);
    KRXFeedAppendChildren(children, _leftImage);
    KRXFeedAppendChildren(children, _rightImage);
}

void KRXFeedStandingsItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _backgroundImage = childElementAs<KRXFeedImageElement>(element, "backgroundImage");
    _table = childElementAs<KRXFeedTableElement>(element, "table");
}

void KRXFeedStandingsItemElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("backgroundImage", KRXFeedFieldText(_backgroundImage));
    fields.emplace_back("table", KRXFeedFieldText(_table));
}

void KRXFeedStandingsItemElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _backgroundImage);
    KRXFeedAppendChildren(children, _table);
}

void KRXFeedImageWithLabelsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _labels = optionalElementsForChildrenOf(element, "labels");
}

void KRXFeedImageWithLabelsElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("labels", KRXFeedFieldText(_labels));
}

void KRXFeedImageWithLabelsElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
    KRXFeedAppendChildren(children, _labels);
}

void KRXFeedImagePreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _label = textOfChild(element, "label");
}

void KRXFeedImagePreviewElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("label", KRXFeedFieldText(_label));
}

void KRXFeedImagePreviewElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
}

void KRXFeedNavigationItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _url = textOfChild(element, "url");
    _urlType = textOfChild(element, "urlType");
}

void KRXFeedNavigationItemElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("url", KRXFeedFieldText(_url));
    fields.emplace_back("urlType", KRXFeedFieldText(_urlType));
}

void KRXFeedInitialSelectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    auto index = [](const std::string& text) {
        return uint64_t(std::max<int64_t>(0, KRXFeedIntegerValue(text)));
    };
    auto path = element.childElementByName("indexPath");
    if (path && !path->childElements().empty()) {
        _indexPath.emplace();
        for (const auto& step : path->childElements())
            _indexPath->push_back(index(step->textContent()));
    } else if (auto row = element.childElementByName("row")) {
        _indexPath = std::vector<uint64_t>{index(textOfChild(element, "section").value_or("0")),
                                           index(row->textContent())};
    }
    if (auto date = element.childElementByName("relevanceDate"))
        _relevanceDate = KRXFeedDateValue(date->textContent());
}

void KRXFeedInitialSelectionElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("indexPath", KRXFeedFieldText(_indexPath));
    fields.emplace_back("relevanceDate", KRXFeedFieldText(_relevanceDate));
}

void KRXFeedPopUpMenuElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _sections = elementsForChildrenOf(element, "sections");
}

void KRXFeedPopUpMenuElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("sections", KRXFeedFieldText(_sections));
}

void KRXFeedPopUpMenuElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _sections);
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

void KRXFeedAdornedShelfElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedShelfElement::appendOwnFields(fields);
    fields.emplace_back("backgroundImage", KRXFeedFieldText(_backgroundImage));
    fields.emplace_back("slug", KRXFeedFieldText(_slug));
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("titleImage", KRXFeedFieldText(_titleImage));
    fields.emplace_back("subtitle", KRXFeedFieldText(_subtitle));
    fields.emplace_back("logoImage", KRXFeedFieldText(_logoImage));
    fields.emplace_back("actionButton", KRXFeedFieldText(_actionButton));
}

void KRXFeedAdornedShelfElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedShelfElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _backgroundImage);
    KRXFeedAppendChildren(children, _titleImage);
    KRXFeedAppendChildren(children, _logoImage);
    KRXFeedAppendChildren(children, _actionButton);
}

void KRXFeedLabeledListElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    if (auto definitions = element.childElementByName("labelDefinitions"))
        for (const auto& title : definitions->childElementsByName("title"))
            _titles.push_back(title->textContent());
    _labels = elementsForChildrenOf(element, "labelDescriptions");
}

void KRXFeedLabeledListElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("titles", KRXFeedFieldText(_titles));
    fields.emplace_back("labels", KRXFeedFieldText(_labels));
}

void KRXFeedLabeledListElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _labels);
}

void KRXFeedTextDetailElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _columns = elementsForChildrenNamed(element, "column");
    _buttonText = textOfChild(element, "buttonText");
    if (auto color = element.attributeValueForName("backgroundColor"))
        _backgroundColor = GXCreateColorFromRGBAString(*color);
}

void KRXFeedTextDetailElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("columns", KRXFeedFieldText(_columns));
    fields.emplace_back("buttonText", KRXFeedFieldText(_buttonText));
    fields.emplace_back("backgroundColor", KRXFeedFieldText(_backgroundColor));
}

void KRXFeedTextDetailElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _columns);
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

void KRXFeedTextDetailColumnElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("titleColor", KRXFeedFieldText(_titleColor));
    fields.emplace_back("sections", KRXFeedFieldText(_sections));
}

void KRXFeedTextDetailColumnElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _sections);
}
