#include "channels/pages/KRXFeedImageArrayPreviewElement.h"
#include "channels/pages/KRXFeedKeyedPreviewElement.h"
#include "channels/pages/KRXFeedLongDescriptionPreviewElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedRottenTomatoesRatingElement.h"
#include "channels/pages/KRXFeedStarRatingElement.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXXMLNode.h"
#include <tuple>

namespace {

// The texts of the child nodes of the named child, in order; nodes of white space only (the
// indentation between elements) are left out.
std::vector<std::string> nodeTexts(const KRXXMLElement& element, const std::string& name) {
    std::vector<std::string> texts;
    auto holder = element.childElementByName(name);
    if (!holder) return texts;
    for (const auto& node : holder->childNodes()) {
        std::string text = node->textContent();
        if (!pf::trim(text).empty()) texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace

void KRXFeedKeyedPreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _rightLabel = textOfChild(element, "rightLabel");
    _summary = textOfChild(element, "summary");
    _footnote = textOfChild(element, "footnote");
    _rating = textOfChild(element, "rating");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _metadataKeys = nodeTexts(element, "metadataKeys");
    _metadataValues = nodeTexts(element, "metadataValues");
    std::tie(_likeCount, _dislikeCount) = KRXFeedLikeDislikeCounts(element);
}

void KRXFeedLongDescriptionPreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _summary = textOfChild(element, "summary");
    _footnote = textOfChild(element, "footnote");
    _rating = textOfChild(element, "rating");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    if (auto metadata = element.childElementByName("metadata")) {
        _mainLabel = textOfChild(*metadata, "mainLabel");
        for (const auto& label : metadata->childElementsByName("label")) {
            std::string text = label->textContent();
            if (!text.empty()) _metadataLabels.push_back(std::move(text));
        }
        _mediaBadges = childElementAs<KRXFeedMediaBadgesElement>(*metadata, "mediaBadges");
        _starRating = childElementAs<KRXFeedStarRatingElement>(*metadata, "starRating");
    }
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedImageArrayPreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    if (auto inOrder = element.attributeValueForName("inOrder")) _inOrder = KRXFeedBoolValue(inOrder);
    if (auto shuffle = element.attributeValueForName("shuffle")) _shuffle = KRXFeedBoolValue(shuffle);
    // Always image elements, whatever the factory holds for "image".
    for (const auto& image : element.childElementsByName("image"))
        if (auto built = pf::dynamicCast<KRXFeedImageElement>(
                KRXFeedImageElement::elementWithXMLElementMerchantParent(*image, ownMerchant(), this)))
            _images.push_back(std::move(built));
}

void KRXFeedStarRatingElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _ratingPercentage = KRXFeedFloatValue(textOfChild(element, "percentage"));
    _rightLabel = textOfChild(element, "rightLabel");
    _hasUserSetRating = KRXFeedBoolValue(element.attributeValueForName("hasUserSetRating"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedRottenTomatoesRatingElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _freshness = textOfChild(element, "freshness");
    _ratingPercentage = KRXFeedFloatValue(textOfChild(element, "percentage"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedMediaBadgesElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _audioFormat = textOfChild(element, "audioFormat");
    _videoFormat = textOfChild(element, "videoFormat");
    _closedCaption = bool(element.childElementByName("closedCaption"));
    _urlBadges = optionalElementsForChildrenOf(element, "additionalMediaBadges");
    _styleKeyValues = styleKeyValuesForType();
}
