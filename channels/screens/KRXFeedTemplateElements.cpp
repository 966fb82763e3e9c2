// Parsing of the page elements that only the channel templates read.

#include "channels/pages/KRXFeedFieldText.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/screens/KRXFeedAdditionalMediaBadgeElement.h"
#include "channels/screens/KRXFeedSuperShowcasePosterAdornmentElement.h"
#include "platform/services/KRXXMLNode.h"

// The images and texts come from child elements, while the alignment and the justification are
// attributes of the element itself. The base class reads its own part first.
void KRXFeedSuperShowcasePosterAdornmentElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _titleImage = childElementAs<KRXFeedImageElement>(element, "titleImage");
    _logoImage = childElementAs<KRXFeedImageElement>(element, "logoImage");
    _slug = textOfChild(element, "slug");
    _title = textOfChild(element, "title");
    _body = textOfChild(element, "body");
    _actionText = textOfChild(element, "actionText");
    _actionTextAlignment = element.attributeValueForName("actionTextAlignment");
    _justification = element.attributeValueForName("verticalJustification");
}

// Adds all eight entries even when a value is not set, so the list has the same names in the same
// order for each adornment. The justification is listed under its member's name, not under the
// attribute name "verticalJustification" it is read from.
void KRXFeedSuperShowcasePosterAdornmentElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    fields.emplace_back("slug", KRXFeedFieldText(_slug));
    fields.emplace_back("title", KRXFeedFieldText(_title));
    fields.emplace_back("body", KRXFeedFieldText(_body));
    fields.emplace_back("titleImage", KRXFeedFieldText(_titleImage));
    fields.emplace_back("logoImage", KRXFeedFieldText(_logoImage));
    fields.emplace_back("actionText", KRXFeedFieldText(_actionText));
    fields.emplace_back("actionTextAlignment", KRXFeedFieldText(_actionTextAlignment));
    fields.emplace_back("justification", KRXFeedFieldText(_justification));
}

// Only the two images are elements of their own; the texts are plain strings and appear just in
// the fields. The base's children come first, then the title image, then the logo.
void KRXFeedSuperShowcasePosterAdornmentElement::appendChildElements(
    std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _titleImage);
    KRXFeedAppendChildren(children, _logoImage);
}

void KRXFeedAdditionalMediaBadgeElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedImageElement::readXMLElement(element);
    // Without the attribute the index keeps the value it had before the read.
    if (auto index = element.attributeValueForName("insertIndex")) _insertIndex = KRXFeedInt32Value(index);
}

void KRXFeedAdditionalMediaBadgeElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedImageElement::appendOwnFields(fields);
    fields.emplace_back("insertIndex", KRXFeedFieldText(_insertIndex));
}
