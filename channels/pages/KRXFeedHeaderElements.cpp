#include "channels/pages/KRXFeedBannerHeaderElement.h"
#include "channels/pages/KRXFeedFieldText.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedHeaderWithCountAndButtonsElement.h"
#include "channels/pages/KRXFeedImageHeaderWithButtonsElement.h"
#include "channels/pages/KRXFeedItemCollectionWithImageHeaderElement.h"
#include "channels/pages/KRXFeedItemDetailWithImageHeaderElement.h"
#include "channels/pages/KRXFeedMetadataTitleHeaderElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedStylesElement.h"
#include "platform/services/KRXXMLNode.h"
#include <algorithm>
#include <initializer_list>

namespace {

const pf::Value& styleKeyValuesOfPage(const KRXFeedRootElement& page) {
    return page.styles() ? page.styles()->styleKeyValues() : pf::nullValue();
}

// A row of a style answer goes in for every question, or for one whose path names it.
bool asks(const std::optional<std::string>& keyPath, std::string_view row) {
    return !keyPath || keyPath->find(row) != std::string::npos;
}

// A style dictionary of (key, page style) pairs; a style the page lacks leaves its key out.
pf::Value styleEntries(const pf::Value& styles,
                       std::initializer_list<std::pair<const char*, const char*>> entries) {
    pf::Value dictionary = pf::Value::dictionary();
    for (const auto& [key, style] : entries)
        if (styles.isDictionary() && styles.containsKey(style))
            dictionary.setObjectForKey(styles.objectForKey(style), key);
    return dictionary;
}

}  // namespace

void KRXFeedHeaderElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _horizontalAlignment = element.attributeValueForName("horizontalAlignment");
    _titleAlignment = element.attributeValueForName("titleAlignment");
    auto nonEmpty = [&](const char* name) {
        auto value = element.attributeValueForName(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    _uberImageSourceID = nonEmpty("uberImageSourceId");
    if (auto duration = nonEmpty("uberImageCrossfadeDuration"))
        _uberImageCrossfadeDuration = KRXFeedFloatValue(duration);
    if (auto offset = nonEmpty("gradientVerticalOffset"))
        _gradientVerticalOffet = KRXFeedFloatValue(offset);
}

void KRXFeedHeaderElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("subtitle", KRXFeedFieldText(_subtitle));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("horizontalAlignment", KRXFeedFieldText(_horizontalAlignment));
    fields.emplace_back("titleAlignment", KRXFeedFieldText(_titleAlignment));
    fields.emplace_back("uberImageSourceID", KRXFeedFieldText(_uberImageSourceID));
    fields.emplace_back("uberImageCrossfadeDuration",
                        KRXFeedFieldText(_uberImageCrossfadeDuration));
    fields.emplace_back("gradientVerticalOffet", KRXFeedFieldText(_gradientVerticalOffet));
}

void KRXFeedHeaderElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
}

void KRXFeedMetadataTitleHeaderElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedHeaderElement::readXMLElement(element);
    _rating = textOfChild(element, "rating");
}

void KRXFeedMetadataTitleHeaderElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedHeaderElement::appendOwnFields(fields);
    fields.emplace_back("rating", KRXFeedFieldText(_rating));
}

void KRXFeedHeaderWithCountAndButtonsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedHeaderElement::readXMLElement(element);
    _count = uint64_t(std::max<int64_t>(0, KRXFeedIntegerValue(textOfChild(element, "count"))));
    _buttons = optionalElementsForChildrenOf(element, "buttons");
}

void KRXFeedHeaderWithCountAndButtonsElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedHeaderElement::appendOwnFields(fields);
    fields.emplace_back("count", KRXFeedFieldText(_count));
    fields.emplace_back("buttons", KRXFeedFieldText(_buttons));
}

void KRXFeedHeaderWithCountAndButtonsElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedHeaderElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _buttons);
}

void KRXFeedImageHeaderWithButtonsElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedHeaderElement::readXMLElement(element);
    _buttons = optionalElementsForChildrenOf(element, "buttons");
}

void KRXFeedImageHeaderWithButtonsElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedHeaderElement::appendOwnFields(fields);
    fields.emplace_back("buttons", KRXFeedFieldText(_buttons));
}

void KRXFeedImageHeaderWithButtonsElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedHeaderElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _buttons);
}

void KRXFeedBannerHeaderElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _backgroundImage = childElementAs<KRXFeedImageElement>(element, "backgroundImage");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
    _buttons = optionalElementsForChildrenOf(element, "buttons");
    _decoratorImageURL = textOfChild(element, "decoratorImage");
    _footer = textOfChild(element, "footer");
    _rating = textOfChild(element, "rating");
    _mediaBadges = childElementAs<KRXFeedMediaBadgesElement>(element, "mediaBadges");
    _summary = textOfChild(element, "summary");
    _horizontalAlignment = element.attributeValueForName("horizontalAlignment");
}

void KRXFeedBannerHeaderElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("backgroundImage", KRXFeedFieldText(_backgroundImage));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("subtitle", KRXFeedFieldText(_subtitle));
    fields.emplace_back("buttons", KRXFeedFieldText(_buttons));
    fields.emplace_back("footer", KRXFeedFieldText(_footer));
    fields.emplace_back("rating", KRXFeedFieldText(_rating));
    fields.emplace_back("summary", KRXFeedFieldText(_summary));
    fields.emplace_back("mediaBadges", KRXFeedFieldText(_mediaBadges));
    fields.emplace_back("decoratorImageURL", KRXFeedFieldText(_decoratorImageURL));
    fields.emplace_back("horizontalAlignment", KRXFeedFieldText(_horizontalAlignment));
}

void KRXFeedBannerHeaderElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _backgroundImage);
    KRXFeedAppendChildren(children, _image);
    KRXFeedAppendChildren(children, _buttons);
    KRXFeedAppendChildren(children, _mediaBadges);
}

void KRXFeedItemCollectionWithImageHeaderElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedGenericCollectionElement::readXMLElement(element);
}

pf::Value KRXFeedItemCollectionWithImageHeaderElement::_stylesForKeyPath(
    const std::optional<std::string>& keyPath) const {
    const pf::Value& styles = styleKeyValuesOfPage(*this);
    pf::Value answer = pf::Value::dictionary();
    if (asks(keyPath, "oneLineMenuItem"))
        answer.setObjectForKey(styleEntries(styles, {{"labelColor", "titleColor"}}),
                               "oneLineMenuItem");
    if (asks(keyPath, "twoLineMenuItem") || asks(keyPath, "twoLineEnhancedMenuItem")) {
        const pf::Value twoLine =
            styleEntries(styles, {{"labelColor", "titleColor"}, {"labelColor2", "metadataColor"}});
        answer.setObjectForKey(twoLine, "twoLineMenuItem");
        answer.setObjectForKey(twoLine, "twoLineEnhancedMenuItem");
    }
    if (asks(keyPath, "longDescriptionPreview"))
        answer.setObjectForKey(styleEntries(styles, {{"titleColor", "titleColor"},
                                                     {"metadataColor", "metadataColor"}}),
                               "longDescriptionPreview");
    if (asks(keyPath, "starRating"))
        answer.setObjectForKey(styleEntries(styles, {{"labelColor", "metadataColor"}}),
                               "starRating");
    if (asks(keyPath, "mediaBadges"))
        answer.setObjectForKey(styleEntries(styles, {{"color", "metadataColor"}}), "mediaBadges");
    return answer;
}

void KRXFeedItemDetailWithImageHeaderElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedItemDetailElement::readXMLElement(element);
    _layout = element.attributeValueForName("layout");
    _posterAlignment = element.attributeValueForName("posterAlignment");
    _imageHeader = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _userRatings = optionalElementsForChildrenOf(element, "userRatings");
}

pf::Ref<PFColor> KRXFeedItemDetailWithImageHeaderElement::titleColor() const {
    return KRXFeedStyleColor(styleKeyValuesOfPage(*this), "titleColor");
}

pf::Ref<PFColor> KRXFeedItemDetailWithImageHeaderElement::subtitleColor() const {
    return KRXFeedStyleColor(styleKeyValuesOfPage(*this), "metadataColor");
}

pf::Value KRXFeedItemDetailWithImageHeaderElement::_stylesForKeyPath(
    const std::optional<std::string>& keyPath) const {
    const pf::Value& styles = styleKeyValuesOfPage(*this);
    pf::Value answer = pf::Value::dictionary();
    if (asks(keyPath, "columnDefinition"))
        answer.setObjectForKey(styleEntries(styles, {{"titleColor", "titleColor"}}),
                               "columnDefinition");
    if (asks(keyPath, "table.row.label"))
        answer.setObjectForKey(styleEntries(styles, {{"labelColor", "metadataColor"}}), "label");
    if (asks(keyPath, "starRating"))
        answer.setObjectForKey(styleEntries(styles, {{"labelColor", "metadataColor"}}),
                               "starRating");
    if (asks(keyPath, "rottenTomatoesRating"))
        answer.setObjectForKey(styleEntries(styles, {{"labelColor", "metadataColor"}}),
                               "rottenTomatoesRating");
    if (asks(keyPath, "mediaBadges"))
        answer.setObjectForKey(styleEntries(styles, {{"color", "metadataColor"}}), "mediaBadges");
    return answer;
}

void KRXFeedItemDetailWithImageHeaderElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedItemDetailElement::appendOwnFields(fields);
    fields.emplace_back("layout", KRXFeedFieldText(_layout));
    fields.emplace_back("imageHeader", KRXFeedFieldText(_imageHeader));
    fields.emplace_back("userRatings", KRXFeedFieldText(_userRatings));
    fields.emplace_back("posterAlignment", KRXFeedFieldText(_posterAlignment));
}

void KRXFeedItemDetailWithImageHeaderElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedItemDetailElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _imageHeader);
    KRXFeedAppendChildren(children, _userRatings);
}
