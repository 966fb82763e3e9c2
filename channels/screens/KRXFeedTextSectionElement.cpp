/*
 * Reads a text section from its XML element and lists its fields and children. The title's text,
 * weight and colour all come from one source element, which is the badge label when there is one
 * and the title element otherwise. Missing or unreadable attributes fall back to defaults, so a
 * section without either element still ends up with colours.
 */
#include "channels/screens/KRXFeedTextSectionElement.h"

#include "channels/pages/KRXFeedBadgeLabelElement.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXXMLNode.h"
#include "ui/core/theme/GXColors.h"

#include <charconv>

namespace {

// An absent attribute and an unknown word both give the fallback, which is 2 for titles and 0 for
// the text block. The comparison is exact, so "Heavy" is unknown too.
int32_t weightOf(const std::optional<std::string>& word, int32_t fallback) {
    if (word == "normal") return 0;
    if (word == "light") return 1;
    if (word == "heavy") return 2;
    return fallback;
}

// Falls back to the given colour in three cases: no source element, no "color" attribute, or a
// text that does not parse as a colour.
pf::Ref<PFColor> colorOf(const KRXXMLElement* source, double red, double green, double blue, double alpha) {
    if (source)
        if (auto text = source->attributeValueForName("color"))
            if (auto color = GXCreateColorFromRGBAString(*text)) return color;
    return PFColor::colorWithRGBA(red, green, blue, alpha);
}

}  // namespace

void KRXFeedTextSectionElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
    pf::Ref<KRXXMLElement> titleSource = element.childElementByName("title");
    // A badge label wins over a title element when both are present. It is kept as a child element
    // and also supplies the title's text, weight and colour.
    if (auto badge = element.childElementByName("badgeLabel")) {
        _badgeLabelElement = childElementAs<KRXFeedBadgeLabelElement>(element, "badgeLabel");
        titleSource = badge;
    }
    if (titleSource) {
        _title = titleSource->textContent();
        _titleWeight = weightOf(titleSource->attributeValueForName("weight"), 2);
    }
    _titleColor = colorOf(titleSource.get(), 1, 1, 1, 0.5);
    pf::Ref<KRXXMLElement> text = element.childElementByName("text");
    if (text) {
        _text = text->textContent();
        _textWeight = weightOf(text->attributeValueForName("weight"), 0);
        if (auto lines = text->attributeValueForName("maxLines")) {
            uint32_t value = 0;
            // The whole attribute must be a plain decimal number that fits 32 bits. "3" is taken,
            // while "3 ", "-1", "" and "4294967296" leave the line limit as it was.
            auto [end, status] = std::from_chars(lines->data(), lines->data() + lines->size(), value);
            if (status == std::errc() && end == lines->data() + lines->size()) _textMaxLines = value;
        }
    }
    _textColor = colorOf(text.get(), 1, 1, 1, 1);
}

// Title and text are listed only when set, the weights and the line limit on every call. The
// colours are not listed.
void KRXFeedTextSectionElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedElement::appendOwnFields(fields);
    if (_title) fields.emplace_back("title", *_title);
    fields.emplace_back("titleWeight", std::to_string(_titleWeight));
    if (_text) fields.emplace_back("text", *_text);
    fields.emplace_back("textWeight", std::to_string(_textWeight));
    fields.emplace_back("textMaxLines", std::to_string(_textMaxLines));
}

void KRXFeedTextSectionElement::appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedElement::appendChildElements(children);
    if (_badgeLabelElement) children.push_back(_badgeLabelElement);
}
