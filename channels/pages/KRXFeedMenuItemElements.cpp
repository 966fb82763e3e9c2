#include "channels/pages/KRXFeedComboMenuItemLayerElement.h"
#include "channels/pages/KRXFeedImageTextImageMenuItemElement.h"
#include "channels/pages/KRXFeedMenuItemElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedSearchTermMenuItemElement.h"
#include "channels/pages/KRXFeedSignInSignOutMenuItemElement.h"
#include "platform/services/KRXXMLNode.h"
#include <tuple>

void KRXFeedMenuItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _label = textOfChild(element, "label");
    _label2 = textOfChild(element, "label2");
    _rightLabel = textOfChild(element, "rightLabel");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _defaultImage = childElementAs<KRXFeedImageElement>(element, "defaultImage");
    // Accessories are marks, kept by name; a progress bar also gives its percentage.
    if (auto accessories = element.childElementByName("accessories")) {
        for (const auto& accessory : accessories->childElements()) {
            _accessories.push_back(accessory->name());
            if (accessory->name() == "progressBar")
                _progressPercentage = KRXFeedInt32Value(accessory->attributeValueForName("percentage"));
        }
    }
    _preview = elementForFirstChildOf(element, "preview");
    _ordinal = KRXFeedInt32Value(textOfChild(element, "ordinal"));
    _maxOrdinalDigits = KRXFeedInt32Value(textOfChild(element, "maxOrdinalDigits"));
    _dimmed = KRXFeedBoolValue(element.attributeValueForName("dimmed"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedImageTextImageMenuItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMenuItemElement::readXMLElement(element);
    _imageSeparatorText = textOfChild(element, "imageSeparatorText");
    _leftImage = childElementAs<KRXFeedImageElement>(element, "leftImage");
    _rightImage = childElementAs<KRXFeedImageElement>(element, "rightImage");
}

void KRXFeedSignInSignOutMenuItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMenuItemElement::readXMLElement(element);
    _signOutExitsApp = KRXFeedBoolValue(element.attributeValueForName("signOutExitsApp"));
    if (auto confirmation = element.childElementByName("confirmation")) {
        _confirmationTitle = textOfChild(*confirmation, "title");
        _confirmationDescription = textOfChild(*confirmation, "description");
    }
    _signInPageURL = textOfChild(element, "signInPageURL");
}

void KRXFeedComboMenuItemLayerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMenuItemElement::readXMLElement(element);
    _bottomLeftLabel = textOfChild(element, "bottom-left-label");
    _bottomCenterLabel = textOfChild(element, "bottom-center-label");
    std::tie(_likeCount, _dislikeCount) = KRXFeedLikeDislikeCounts(element);
}

void KRXFeedSearchTermMenuItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMenuItemElement::readXMLElement(element);
    _searchTerm = element.attributeValueForName("searchTerm");
}
