#include "channels/pages/KRXFeedBadgeLabelElement.h"
#include "channels/pages/KRXFeedCommentsBadgeElement.h"
#include "merchants/KRXFeedEvaluator.h"
#include "channels/pages/KRXFeedFieldText.h"
#include "channels/pages/KRXFeedImageAssetElementType.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedLinkElement.h"
#include "channels/pages/KRXFeedPhotoBatchElement.h"
#include "channels/pages/KRXFeedPhotoElement.h"
#include "channels/pages/KRXFeedProgressBarElement.h"
#include "channels/pages/KRXFeedRatingElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "merchants/KRXFeedResource.h"
#include "channels/pages/KRXFeedSnipeElement.h"
#include "channels/pages/KRXFeedVideoElement.h"
#include "channels/screens/KRXFeedDisplayHeight.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXXMLNode.h"
#include <algorithm>

void KRXFeedImageElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    auto* resource = dynamic_cast<KRXReadWriteFeedResource*>(merchant().get());
    const std::string text = element.textContent();
    if (!text.empty()) {
        const pf::Value value =
            KRXFeedEvaluator::evaluatePlistWithFeedResource(pf::Value(text), resource);
        if (value.isString()) {
            const std::string trimmed = pf::trim(value.stringValue());
            if (!trimmed.empty()) _textURL = trimmed;
        }
    }
    auto evaluated = [&](const char* name) -> std::optional<std::string> {
        auto attribute = element.attributeValueForName(name);
        if (!attribute) return std::nullopt;
        const pf::Value value =
            KRXFeedEvaluator::evaluatePlistWithFeedResource(pf::Value(*attribute), resource);
        if (!value.isString()) return std::nullopt;
        return value.stringValue();
    };
    _src1080 = evaluated("src1080");
    _src720 = evaluated("src720");
    _src = evaluated("src");
    if (auto required = element.attributeValueForName("required"))
        _required = KRXFeedBoolValue(required);
    _style = element.attributeValueForName("style");
    _insetsStr = element.attributeValueForName("insets");
    _insetsStr720 = element.attributeValueForName("insets720");
    _insetsStr1080 = element.attributeValueForName("insets1080");
}

std::optional<std::string> KRXFeedImageElement::url() const {
    return KRXFeedValueForDisplayHeight(_src1080, _src720, _src, _textURL);
}

std::optional<pf::URL> KRXFeedImageElement::urlAsURL() const {
    auto text = url();
    if (!text) return std::nullopt;
    auto parsed = pf::URL::URLWithString(*text);
    if (!parsed) return std::nullopt;
    return parsed;
}

pf::EdgeInsets KRXFeedImageElement::insets() const {
    return KRXFeedEdgeInsetsForDisplayHeight(_src1080, _src720, _src, _textURL, _insetsStr1080,
                                             _insetsStr720, _insetsStr);
}

void KRXFeedImageElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("textURL", KRXFeedFieldText(_textURL));
    fields.emplace_back("required", KRXFeedFieldText(_required));
    fields.emplace_back("style", KRXFeedFieldText(_style));
    fields.emplace_back("src1080", KRXFeedFieldText(_src1080));
    fields.emplace_back("src720", KRXFeedFieldText(_src720));
    fields.emplace_back("src", KRXFeedFieldText(_src));
    fields.emplace_back("insetsStr1080", KRXFeedFieldText(_insetsStr1080));
    fields.emplace_back("insetsStr720", KRXFeedFieldText(_insetsStr720));
    fields.emplace_back("insetsStr", KRXFeedFieldText(_insetsStr));
}

void KRXFeedLabelElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _label = element.textContent();
    _styleKeyValues = styleKeyValuesForType();
}

pf::Ref<PFColor> KRXFeedLabelElement::labelColor() const {
    return KRXFeedStyleColor(_styleKeyValues, "labelColor");
}

void KRXFeedLabelElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("label", KRXFeedFieldText(_label));
    fields.emplace_back("styleKeyValues", KRXFeedFieldText(_styleKeyValues));
}

void KRXFeedLinkElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _url = element.textContent();
}

void KRXFeedLinkElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("url", KRXFeedFieldText(_url));
}

void KRXFeedBadgeLabelElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    auto badge = element.attributeValueForName("badge");
    if (!badge) badge = element.attributeValueForName("audioBadge");
    static const char* const kBadges[] = {"closedCaption", "AD", "SDH", "dolbyDigital",
                                          "commonSense"};
    for (int32_t index = 0; badge && index < 5; ++index)
        if (*badge == kBadges[index]) _badgeType = index + 1;
    _label = element.textContent();
}

void KRXFeedBadgeLabelElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("badgeType", KRXFeedFieldText(_badgeType));
    fields.emplace_back("label", KRXFeedFieldText(_label));
}

void KRXFeedRatingElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _system = element.attributeValueForName("system");
    _name = element.attributeValueForName("name");
    if (!_name) _name = element.textContent();
    // A negative rank is no rank rather than a huge one.
    _rank =
        uint64_t(std::max<int64_t>(0, KRXFeedIntegerValue(element.attributeValueForName("rank"))));
}

void KRXFeedRatingElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("system", KRXFeedFieldText(_system));
    fields.emplace_back("name", KRXFeedFieldText(_name));
    fields.emplace_back("rank", KRXFeedFieldText(_rank));
}

void KRXFeedImageAssetElementType::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _name = element.attributeValueForName("name");
    _width = KRXFeedFloatValue(element.attributeValueForName("width"));
    _height = KRXFeedFloatValue(element.attributeValueForName("height"));
    _src = element.attributeValueForName("src");
}

void KRXFeedImageAssetElementType::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("name", KRXFeedFieldText(_name));
    fields.emplace_back("width", KRXFeedFieldText(_width));
    fields.emplace_back("height", KRXFeedFieldText(_height));
    fields.emplace_back("src", KRXFeedFieldText(_src));
}

void KRXFeedPhotoBatchElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _boldTitle = textOfChild(element, "boldTitle");
    _dimmedTitle = textOfChild(element, "dimmedTitle");
    _items = optionalElementsForChildrenOf(element, "items");
}

void KRXFeedPhotoBatchElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("boldTitle", KRXFeedFieldText(_boldTitle));
    fields.emplace_back("dimmedTitle", KRXFeedFieldText(_dimmedTitle));
    fields.emplace_back("items", KRXFeedFieldText(_items));
}

void KRXFeedPhotoBatchElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _items);
}

void KRXFeedPhotoElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _caption = textOfChild(element, "caption");
    _badges = optionalElementsForChildrenOf(element, "badges");
    _assets = optionalElementsForChildrenOf(element, "assets");
}

void KRXFeedPhotoElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("caption", KRXFeedFieldText(_caption));
    fields.emplace_back("badges", KRXFeedFieldText(_badges));
    fields.emplace_back("assets", KRXFeedFieldText(_assets));
}

void KRXFeedPhotoElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _badges);
    KRXFeedAppendChildren(children, _assets);
}

void KRXFeedVideoElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _caption = textOfChild(element, "caption");
    _badges = optionalElementsForChildrenOf(element, "badges");
    _previewImages = optionalElementsForChildrenOf(element, "previewImages");
}

void KRXFeedVideoElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("caption", KRXFeedFieldText(_caption));
    fields.emplace_back("badges", KRXFeedFieldText(_badges));
    fields.emplace_back("previewImages", KRXFeedFieldText(_previewImages));
}

void KRXFeedVideoElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _badges);
    KRXFeedAppendChildren(children, _previewImages);
}

void KRXFeedCommentsBadgeElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _style = element.attributeValueForName("style") == "unreadComment" ? 1 : 0;
}

void KRXFeedCommentsBadgeElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("style", KRXFeedFieldText(_style));
}

void KRXFeedProgressBarElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _percentage = KRXFeedInt32Value(element.attributeValueForName("percentage"));
}

void KRXFeedProgressBarElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("percentage", KRXFeedFieldText(_percentage));
}

void KRXFeedSnipeElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    if (auto title = element.childElementByName("title")) {
        _title = title->textContent();
        _titleColor = title->attributeValueForName("color").value_or("rgba(255,255,255,1.0)");
    }
    const auto position = element.attributeValueForName("position");
    _position = position == "upRight"     ? 1
                : position == "downLeft"  ? 2
                : position == "downRight" ? 3
                                          : 0;
    _backgroundColorToken = element.attributeValueForName("color").value_or("red");
}

void KRXFeedSnipeElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("titleColor", KRXFeedFieldText(_titleColor));
    fields.emplace_back("backgroundColorToken", KRXFeedFieldText(_backgroundColorToken));
    fields.emplace_back("position", KRXFeedFieldText(_position));
}
