#include "channels/screens/KRXFeedOverlayElement.h"

#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedSuperShowcaseElement.h"
#include "platform/services/KRXXMLNode.h"

void KRXFeedOverlayElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    _backgroundColor = element.attributeValueForName("backgroundColor");
    _position = element.attributeValueForName("position");
    auto size = element.attributeValueForName("size");
    _size = size && !size->empty() ? *size : "large";
    _textAlignment = element.attributeValueForName("textAlignment");
    _backgroundImage = childElementAs<KRXFeedImageElement>(element, "backgroundImage");
    _image = childElementAs<KRXFeedImageElement>(element, "image");
    _badge = childElementAs<KRXFeedImageElement>(element, "badge");
    if (auto title = element.childElementByName("title")) {
        _title = title->textContent();
        _titleColor = title->attributeValueForName("color");
    }
    if (auto subtitle = element.childElementByName("subtitle")) {
        _subtitle = subtitle->textContent();
        _subtitleColor = subtitle->attributeValueForName("color");
    }
}

float KRXFeedOverlayElement::sizeAsPercentage() const {
    pf::Ref<KRXFeedElement> holder = parent();
    pf::Ref<KRXFeedElement> grandparent = holder ? holder->parent() : nullptr;
    const bool inSuperShowcase = pf::dynamicCast<KRXFeedSuperShowcaseElement>(grandparent) != nullptr;
    if (_size == "small") return inSuperShowcase ? 0.1269f : 0.2f;
    if (_size == "large") return inSuperShowcase ? 0.2538f : 0.33f;
    return 1.0f;
}

void KRXFeedOverlayElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    auto add = [&](const char* name, const std::optional<std::string>& value) {
        if (value) fields.emplace_back(name, *value);
    };
    add("backgroundColor", _backgroundColor);
    add("position", _position);
    fields.emplace_back("size", _size);
    add("textAlignment", _textAlignment);
    add("title", _title);
    add("titleColor", _titleColor);
    add("subtitle", _subtitle);
    add("subtitleColor", _subtitleColor);
}

void KRXFeedOverlayElement::appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    for (const auto& child : {_backgroundImage, _image, _badge})
        if (child) children.push_back(child);
}
