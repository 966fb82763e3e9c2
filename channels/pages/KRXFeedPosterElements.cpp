#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedDividerElement.h"
#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedScreensaverPhotosActionButtonElement.h"
#include "platform/services/KRXXMLNode.h"

void KRXFeedPosterElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _related = KRXFeedBoolValue(element.attributeValueForName("related"));
    _featured = KRXFeedBoolValue(element.attributeValueForName("featured"));
    _adorned = KRXFeedBoolValue(element.attributeValueForName("adorned"));
    _alwaysShowTitles = KRXFeedBoolValue(element.attributeValueForName("alwaysShowTitles"));
    _onlyShowSubtitlesWhenFocused = KRXFeedBoolValue(element.attributeValueForName("onlyShowSubtitlesWhenFocused"));
    _topShelf = KRXFeedBoolValue(element.attributeValueForName("topShelf"));
    // These three are on unless the page turns them off.
    auto flagOn = [&](const char* name) {
        auto value = element.attributeValueForName(name);
        return !value || KRXFeedBoolValue(value);
    };
    _showOutline = flagOn("showOutline");
    _showReflection = flagOn("showReflection");
    _acceptsFocus = flagOn("acceptsFocus");
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
    _titleAlignment = element.attributeValueForName("titleAlignment").value_or("center");
    _contentMode = element.attributeValueForName("contentMode");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _defaultImage = childElementAs<KRXFeedImageElement>(element, "defaultImage");
    _ordinal = KRXFeedInt32Value(textOfChild(element, "ordinal"));
    _badgeCount = KRXFeedInt32Value(textOfChild(element, "badgeCount"));
    _url = textOfChild(element, "url");
    _urlType = textOfChild(element, "urlType");
    if (element.childElementByName("overlay"))
        _overlay = childElementAs<KRXFeedOverlayElement>(element, "overlay");
    else
        _overlay = childElementAs<KRXFeedOverlayElement>(element, "superShowcaseOverlay");
    _adornment = childElementAs<KRXFeedSuperShowcasePosterAdornmentElement>(element, "superShowcaseAdornment");
    _snipe = childElementAs<KRXFeedSnipeElement>(element, "snipe");
    _uberImage = childElementAs<KRXFeedImageElement>(element, "uberImage");
    _uberTitleImage = childElementAs<KRXFeedImageElement>(element, "uberTitleImage");
    _uberDecoratorImage = childElementAs<KRXFeedImageElement>(element, "uberDecoratorImage");
    _hideUberTitle = KRXFeedBoolValue(element.attributeValueForName("hideUberTitle"));
    _hideUberSubtitle = KRXFeedBoolValue(element.attributeValueForName("hideUberSubtitle"));
}

void KRXFeedActionButtonElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _title = textOfChild(element, "title");
    _subtitle = textOfChild(element, "subtitle");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _focusedImage = childElementAs<KRXFeedImageElement>(element, "focusedImage");
    _badge = textOfChild(element, "badge");
}

void KRXFeedScreensaverPhotosActionButtonElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedActionButtonElement::readXMLElement(element);
    _photoCollectionID = element.attributeValueForName("photoCollectionId");
}

void KRXFeedDividerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedHeaderElement::readXMLElement(element);
    _alignment = element.attributeValueForName("alignment");
}
