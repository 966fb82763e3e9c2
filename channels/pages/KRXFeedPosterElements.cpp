/*
 * Fills poster, action button and divider elements from their XML and lists what they hold. A
 * readXMLElement lets its base class read first, then copies attributes and child texts into
 * members and builds child elements. The append methods are const and work only from those
 * members, so they show page data only once readXMLElement has run. A new member therefore has to
 * be added to the reading and to the field list, and one that holds an element to the child list
 * too.
 */
#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedDividerElement.h"
#include "channels/pages/KRXFeedFieldText.h"
#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedScreensaverPhotosActionButtonElement.h"
#include "platform/services/KRXXMLNode.h"

// The plain flags become false when their attribute is missing, since KRXFeedBoolValue answers
// false for no text.
void KRXFeedPosterElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _related = KRXFeedBoolValue(element.attributeValueForName("related"));
    _featured = KRXFeedBoolValue(element.attributeValueForName("featured"));
    _adorned = KRXFeedBoolValue(element.attributeValueForName("adorned"));
    _alwaysShowTitles = KRXFeedBoolValue(element.attributeValueForName("alwaysShowTitles"));
    _onlyShowSubtitlesWhenFocused =
        KRXFeedBoolValue(element.attributeValueForName("onlyShowSubtitlesWhenFocused"));
    _topShelf = KRXFeedBoolValue(element.attributeValueForName("topShelf"));
    // These three are on unless the page turns them off.
    auto flagOn = [&](const char* name) {
        // A missing attribute has to be told apart from one that reads as false, which
        // KRXFeedBoolValue alone can't do. No attribute gives true; "0" and "no" give false, and
        // so does an empty value, because it is present but holds no true character.
        auto value = element.attributeValueForName(name);
        return !value || KRXFeedBoolValue(value);
    };
    _showOutline = flagOn("showOutline");
    _showReflection = flagOn("showReflection");
    _acceptsFocus = flagOn("acceptsFocus");
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
    // Only a missing attribute becomes "center"; an empty or unknown word is kept as it stands.
    // contentMode gets no such default.
    _titleAlignment = element.attributeValueForName("titleAlignment").value_or("center");
    _contentMode = element.attributeValueForName("contentMode");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _defaultImage = childElementAs<KRXFeedImageElement>(element, "defaultImage");
    _ordinal = KRXFeedInt32Value(textOfChild(element, "ordinal"));
    _badgeCount = KRXFeedInt32Value(textOfChild(element, "badgeCount"));
    _url = textOfChild(element, "url");
    _urlType = textOfChild(element, "urlType");
    // The test is on the presence of the child, not on whether an element could be built from it.
    // With both children on the page, "overlay" wins and "superShowcaseOverlay" is not read.
    if (element.childElementByName("overlay"))
        _overlay = childElementAs<KRXFeedOverlayElement>(element, "overlay");
    else
        _overlay = childElementAs<KRXFeedOverlayElement>(element, "superShowcaseOverlay");
    _adornment = childElementAs<KRXFeedSuperShowcasePosterAdornmentElement>(
        element, "superShowcaseAdornment");
    _snipe = childElementAs<KRXFeedSnipeElement>(element, "snipe");
    _uberImage = childElementAs<KRXFeedImageElement>(element, "uberImage");
    _uberTitleImage = childElementAs<KRXFeedImageElement>(element, "uberTitleImage");
    _uberDecoratorImage = childElementAs<KRXFeedImageElement>(element, "uberDecoratorImage");
    _hideUberTitle = KRXFeedBoolValue(element.attributeValueForName("hideUberTitle"));
    _hideUberSubtitle = KRXFeedBoolValue(element.attributeValueForName("hideUberSubtitle"));
}

// The base fields come first, then the poster's own in a fixed order. Names follow the members,
// not always the XML: "adornment" was read from the child "superShowcaseAdornment", and "overlay"
// may stem from either of two children.
void KRXFeedPosterElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("related", KRXFeedFieldText(_related));
    fields.emplace_back("featured", KRXFeedFieldText(_featured));
    fields.emplace_back("adorned", KRXFeedFieldText(_adorned));
    fields.emplace_back("alwaysShowTitles", KRXFeedFieldText(_alwaysShowTitles));
    fields.emplace_back("onlyShowSubtitlesWhenFocused",
                        KRXFeedFieldText(_onlyShowSubtitlesWhenFocused));
    fields.emplace_back("topShelf", KRXFeedFieldText(_topShelf));
    fields.emplace_back("showOutline", KRXFeedFieldText(_showOutline));
    fields.emplace_back("showReflection", KRXFeedFieldText(_showReflection));
    fields.emplace_back("acceptsFocus", KRXFeedFieldText(_acceptsFocus));
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("subtitle", KRXFeedFieldText(_subtitle));
    fields.emplace_back("titleAlignment", KRXFeedFieldText(_titleAlignment));
    fields.emplace_back("contentMode", KRXFeedFieldText(_contentMode));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("defaultImage", KRXFeedFieldText(_defaultImage));
    fields.emplace_back("ordinal", KRXFeedFieldText(_ordinal));
    fields.emplace_back("badgeCount", KRXFeedFieldText(_badgeCount));
    fields.emplace_back("url", KRXFeedFieldText(_url));
    fields.emplace_back("urlType", KRXFeedFieldText(_urlType));
    fields.emplace_back("overlay", KRXFeedFieldText(_overlay));
    fields.emplace_back("adornment", KRXFeedFieldText(_adornment));
    fields.emplace_back("snipe", KRXFeedFieldText(_snipe));
    fields.emplace_back("uberImage", KRXFeedFieldText(_uberImage));
    fields.emplace_back("uberTitleImage", KRXFeedFieldText(_uberTitleImage));
    fields.emplace_back("uberDecoratorImage", KRXFeedFieldText(_uberDecoratorImage));
    fields.emplace_back("hideUberTitle", KRXFeedFieldText(_hideUberTitle));
    fields.emplace_back("hideUberSubtitle", KRXFeedFieldText(_hideUberSubtitle));
}

// Lists the eight members that readXMLElement fills through childElementAs. An element member left
// out here would still show up as a field, but not among the children.
void KRXFeedPosterElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
    KRXFeedAppendChildren(children, _defaultImage);
    KRXFeedAppendChildren(children, _overlay);
    KRXFeedAppendChildren(children, _adornment);
    KRXFeedAppendChildren(children, _snipe);
    KRXFeedAppendChildren(children, _uberImage);
    KRXFeedAppendChildren(children, _uberTitleImage);
    KRXFeedAppendChildren(children, _uberDecoratorImage);
}

// The badge is a plain text here, so it turns up among the fields but not in appendChildElements;
// the two images turn up in both.
void KRXFeedActionButtonElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _focusedImage = childElementAs<KRXFeedImageElement>(element, "focusedImage");
    _badge = textOfChild(element, "badge");
}

void KRXFeedActionButtonElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("subtitle", KRXFeedFieldText(_subtitle));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("focusedImage", KRXFeedFieldText(_focusedImage));
    fields.emplace_back("badge", KRXFeedFieldText(_badge));
}

void KRXFeedActionButtonElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
    KRXFeedAppendChildren(children, _focusedImage);
}

// Goes through the action button's reading, so the title, images and badge are filled before the
// one extra attribute. That attribute is a text, so the inherited child list needs no addition.
void KRXFeedScreensaverPhotosActionButtonElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedActionButtonElement::readXMLElement(element);
    // The attribute ends in "Id" but the field in appendOwnFields ends in "ID". XML names are
    // case-sensitive, so keep the two spellings apart.
    _photoCollectionID = element.attributeValueForName("photoCollectionId");
}

void KRXFeedScreensaverPhotosActionButtonElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedActionButtonElement::appendOwnFields(fields);
    fields.emplace_back("photoCollectionID", KRXFeedFieldText(_photoCollectionID));
}

// The base here is the header element; calling KRXFeedElement directly would bypass the header
// class. The alignment is kept without a default, unlike the poster's titleAlignment.
void KRXFeedDividerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedHeaderElement::readXMLElement(element);
    _alignment = element.attributeValueForName("alignment");
}

void KRXFeedDividerElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedHeaderElement::appendOwnFields(fields);
    fields.emplace_back("alignment", KRXFeedFieldText(_alignment));
}
