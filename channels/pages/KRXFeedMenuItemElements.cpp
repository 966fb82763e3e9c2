#include "channels/pages/KRXFeedComboMenuItemLayerElement.h"
#include "channels/pages/KRXFeedFieldText.h"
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
                _progressPercentage =
                    KRXFeedInt32Value(accessory->attributeValueForName("percentage"));
        }
    }
    _preview = elementForFirstChildOf(element, "preview");
    _ordinal = KRXFeedInt32Value(textOfChild(element, "ordinal"));
    _maxOrdinalDigits = KRXFeedInt32Value(textOfChild(element, "maxOrdinalDigits"));
    _dimmed = KRXFeedBoolValue(element.attributeValueForName("dimmed"));
    _styleKeyValues = styleKeyValuesForType();
}

void KRXFeedMenuItemElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("label", KRXFeedFieldText(_label));
    fields.emplace_back("label2", KRXFeedFieldText(_label2));
    fields.emplace_back("rightLabel", KRXFeedFieldText(_rightLabel));
    fields.emplace_back("image", KRXFeedFieldText(_image));
    fields.emplace_back("defaultImage", KRXFeedFieldText(_defaultImage));
    fields.emplace_back("preview", KRXFeedFieldText(_preview));
    fields.emplace_back("accessories", KRXFeedFieldText(_accessories));
    fields.emplace_back("ordinal", KRXFeedFieldText(_ordinal));
    fields.emplace_back("maxOrdinalDigits", KRXFeedFieldText(_maxOrdinalDigits));
    fields.emplace_back("progressPercentage", KRXFeedFieldText(_progressPercentage));
    fields.emplace_back("dimmed", KRXFeedFieldText(_dimmed));
    fields.emplace_back("styleKeyValues", KRXFeedFieldText(_styleKeyValues));
}

void KRXFeedMenuItemElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _image);
    KRXFeedAppendChildren(children, _defaultImage);
    KRXFeedAppendChildren(children, _preview);
}

void KRXFeedImageTextImageMenuItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMenuItemElement::readXMLElement(element);
    _imageSeparatorText = textOfChild(element, "imageSeparatorText");
    _leftImage = childElementAs<KRXFeedImageElement>(element, "leftImage");
    _rightImage = childElementAs<KRXFeedImageElement>(element, "rightImage");
}

void KRXFeedImageTextImageMenuItemElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedMenuItemElement::appendOwnFields(fields);
    fields.emplace_back("imageSeparatorText", KRXFeedFieldText(_imageSeparatorText));
    fields.emplace_back("leftImage", KRXFeedFieldText(_leftImage));
    fields.emplace_back("rightImage", KRXFeedFieldText(_rightImage));
}

void KRXFeedImageTextImageMenuItemElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedMenuItemElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _leftImage);
    KRXFeedAppendChildren(children, _rightImage);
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

void KRXFeedSignInSignOutMenuItemElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedMenuItemElement::appendOwnFields(fields);
    fields.emplace_back("signOutExitsApp", KRXFeedFieldText(_signOutExitsApp));
    fields.emplace_back("confirmationTitle", KRXFeedFieldText(_confirmationTitle));
    fields.emplace_back("confirmationDescription", KRXFeedFieldText(_confirmationDescription));
    fields.emplace_back("signInPageURL", KRXFeedFieldText(_signInPageURL));
}

void KRXFeedComboMenuItemLayerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMenuItemElement::readXMLElement(element);
    _bottomLeftLabel = textOfChild(element, "bottom-left-label");
    _bottomCenterLabel = textOfChild(element, "bottom-center-label");
    std::tie(_likeCount, _dislikeCount) = KRXFeedLikeDislikeCounts(element);
}

void KRXFeedComboMenuItemLayerElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedMenuItemElement::appendOwnFields(fields);
    fields.emplace_back("bottomLeftLabel", KRXFeedFieldText(_bottomLeftLabel));
    fields.emplace_back("bottomCenterLabel", KRXFeedFieldText(_bottomCenterLabel));
    fields.emplace_back("likeCount", KRXFeedFieldText(_likeCount));
    fields.emplace_back("dislikeCount", KRXFeedFieldText(_dislikeCount));
}

void KRXFeedSearchTermMenuItemElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedMenuItemElement::readXMLElement(element);
    _searchTerm = element.attributeValueForName("searchTerm");
}

void KRXFeedSearchTermMenuItemElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedMenuItemElement::appendOwnFields(fields);
    fields.emplace_back("searchTerm", KRXFeedFieldText(_searchTerm));
}
