/*
 * Fills preview, rating and media badge elements from their XML and lists what they hold. Reading
 * starts with the base class, then stores texts, numbers and built child elements in members,
 * which the const append methods later turn into named fields and a list of children. The elements
 * nest: a long description builds its media badges and star rating out of its metadata child, and
 * they become its children in turn. The append methods read no XML, so readXMLElement has to come
 * first.
 */
#include "channels/pages/KRXFeedFieldText.h"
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
    // The result is empty both when the named child is missing and when it holds nothing but
    // blanks, so a caller can't tell the two apart.
    std::vector<std::string> texts;
    auto holder = element.childElementByName(name);
    if (!holder) return texts;
    for (const auto& node : holder->childNodes()) {
        std::string text = node->textContent();
        // Trimming serves only the test; the text is stored with its own blanks. Nodes holding a
        // line break, " Drama " and another line break give the single entry " Drama ".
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
    // Keys and values are gathered separately and their counts are not compared, so code that
    // pairs them by position has to allow for lists of different length.
    _metadataKeys = nodeTexts(element, "metadataKeys");
    _metadataValues = nodeTexts(element, "metadataValues");
    // Both counts come from one call and std::tie assigns them by position, so the order of the
    // two members matters: likes first, then dislikes.
    std::tie(_likeCount, _dislikeCount) = KRXFeedLikeDislikeCounts(element);
}

void KRXFeedKeyedPreviewElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("rightLabel", KRXFeedFieldText(_rightLabel));
    fields.emplace_back("summary", KRXFeedFieldText(_summary));
    fields.emplace_back("footnote", KRXFeedFieldText(_footnote));
    fields.emplace_back("rating", KRXFeedFieldText(_rating));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("metadataKeys", KRXFeedFieldText(_metadataKeys));
    fields.emplace_back("metadataValues", KRXFeedFieldText(_metadataValues));
    fields.emplace_back("likeCount", KRXFeedFieldText(_likeCount));
    fields.emplace_back("dislikeCount", KRXFeedFieldText(_dislikeCount));
}

void KRXFeedKeyedPreviewElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
}

void KRXFeedLongDescriptionPreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _summary = textOfChild(element, "summary");
    _footnote = textOfChild(element, "footnote");
    _rating = textOfChild(element, "rating");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    // Without a metadata child, the main label, labels, badges and star rating keep the values
    // they had before. The lookups inside go to metadata, not to the preview, so a "starRating"
    // placed directly under the preview is not picked up here.
    if (auto metadata = element.childElementByName("metadata")) {
        _mainLabel = textOfChild(*metadata, "mainLabel");
        for (const auto& label : metadata->childElementsByName("label")) {
            std::string text = label->textContent();
            // Only an empty label is dropped; one made of blanks stays, unlike in nodeTexts. Texts
            // are added without clearing the list first, so the method counts on running once per
            // object.
            if (!text.empty()) _metadataLabels.push_back(std::move(text));
        }
        _mediaBadges = childElementAs<KRXFeedMediaBadgesElement>(*metadata, "mediaBadges");
        _starRating = childElementAs<KRXFeedStarRatingElement>(*metadata, "starRating");
    }
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedLongDescriptionPreviewElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("summary", KRXFeedFieldText(_summary));
    fields.emplace_back("footnote", KRXFeedFieldText(_footnote));
    fields.emplace_back("rating", KRXFeedFieldText(_rating));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("mainLabel", KRXFeedFieldText(_mainLabel));
    fields.emplace_back("metadataLabels", KRXFeedFieldText(_metadataLabels));
    fields.emplace_back("mediaBadges", KRXFeedFieldText(_mediaBadges));
    fields.emplace_back("starRating", KRXFeedFieldText(_starRating));
    fields.emplace_back("styleKeyValues", KRXFeedFieldText(_styleKeyValues));
}

// The badges and the star rating are listed as direct children of the preview, although the XML
// nests them one level deeper, under metadata.
void KRXFeedLongDescriptionPreviewElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
    KRXFeedAppendChildren(children, _mediaBadges);
    KRXFeedAppendChildren(children, _starRating);
}

// A missing inOrder or shuffle leaves the member's earlier value, where KRXFeedBoolValue alone
// would turn it into false; a present but empty attribute does give false. Images are built in
// page order with this element as their parent. The builder returns the general element type, so a
// cast recovers the image type, and a null result is skipped, which keeps null entries out of
// _images.
void KRXFeedImageArrayPreviewElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    if (auto inOrder = element.attributeValueForName("inOrder"))
        _inOrder = KRXFeedBoolValue(inOrder);
    if (auto shuffle = element.attributeValueForName("shuffle"))
        _shuffle = KRXFeedBoolValue(shuffle);
    // Always image elements, whatever the factory holds for "image".
    for (const auto& image : element.childElementsByName("image"))
        if (auto built = pf::dynamicCast<KRXFeedImageElement>(
                KRXFeedImageElement::elementWithXMLElementMerchantParent(*image, ownMerchant(),
                                                                         this)))
            _images.push_back(std::move(built));
}

void KRXFeedImageArrayPreviewElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("inOrder", KRXFeedFieldText(_inOrder));
    fields.emplace_back("shuffle", KRXFeedFieldText(_shuffle));
    fields.emplace_back("images", KRXFeedFieldText(_images));
}

void KRXFeedImageArrayPreviewElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _images);
}

void KRXFeedStarRatingElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    // A missing child, a text without a number and a real 0 all give 0. "87.5%" gives 87.5, since
    // reading stops at the percent sign. No range is enforced here: "140" stays 140.
    _ratingPercentage = KRXFeedFloatValue(textOfChild(element, "percentage"));
    _rightLabel = textOfChild(element, "rightLabel");
    _hasUserSetRating = KRXFeedBoolValue(element.attributeValueForName("hasUserSetRating"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedStarRatingElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("ratingPercentage", KRXFeedFieldText(_ratingPercentage));
    fields.emplace_back("rightLabel", KRXFeedFieldText(_rightLabel));
    fields.emplace_back("hasUserSetRating", KRXFeedFieldText(_hasUserSetRating));
    fields.emplace_back("styleKeyValues", KRXFeedFieldText(_styleKeyValues));
}

// The freshness word is stored as the page gives it, with no check against a set of known words.
// The percentage follows the same rules as in the star rating.
void KRXFeedRottenTomatoesRatingElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _freshness = textOfChild(element, "freshness");
    _ratingPercentage = KRXFeedFloatValue(textOfChild(element, "percentage"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedRottenTomatoesRatingElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("freshness", KRXFeedFieldText(_freshness));
    fields.emplace_back("ratingPercentage", KRXFeedFieldText(_ratingPercentage));
    fields.emplace_back("styleKeyValues", KRXFeedFieldText(_styleKeyValues));
}

void KRXFeedMediaBadgesElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _audioFormat = textOfChild(element, "audioFormat");
    _videoFormat = textOfChild(element, "videoFormat");
    // Presence alone counts: a closedCaption child whose text is "false" still gives true.
    _closedCaption = bool(element.childElementByName("closedCaption"));
    _urlBadges = optionalElementsForChildrenOf(element, "additionalMediaBadges");
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedMediaBadgesElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("audioFormat", KRXFeedFieldText(_audioFormat));
    fields.emplace_back("videoFormat", KRXFeedFieldText(_videoFormat));
    fields.emplace_back("closedCaption", KRXFeedFieldText(_closedCaption));
    fields.emplace_back("urlBadges", KRXFeedFieldText(_urlBadges));
    fields.emplace_back("styleKeyValues", KRXFeedFieldText(_styleKeyValues));
}

// Only the additional badges are elements. The audio and video formats are texts and closedCaption
// is a flag, so those appear among the fields alone.
void KRXFeedMediaBadgesElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _urlBadges);
}
