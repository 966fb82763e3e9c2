/*
 * Builds a name-to-colour table in the constructor from the element's child elements, skipping a
 * child that is not a "color", has no name or holds text that gives no colour.
 */
#include "channels/pages/KRXFeedStylesElement.h"

#include "channels/screens/PFColorFeedAdditions.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXXMLNode.h"

KRXFeedStylesElement::KRXFeedStylesElement(const KRXXMLElement& element,
                                           const pf::Ref<KRXFeedMerchant>& merchant,
                                           KRXFeedElement* parent)
    : KRXFeedElement(element, merchant, parent) {
    pf::Value styles = pf::Value::dictionary();
    bool any = false;
    for (const auto& child : element.childElements()) {
        auto name = child->attributeValueForName("name");
        if (!name || name->empty() || child->name() != "color") continue;
        auto color = colorWithRGBHexString(std::string_view(child->textContent()));
        if (!color) continue;
        styles.setObjectForKey(pf::Value(pf::Ref<pf::Object>(color)), *name);
        any = true;
    }
    // Stored only after at least one colour was accepted, so a reader of styleKeyValues() meets
    // either null or a filled dictionary, not an empty one.
    if (any) _styleKeyValues = std::move(styles);
}

pf::Ref<KRXFeedElement> KRXFeedStylesElement::elementWithXMLElementMerchantParent(
    const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
    KRXFeedElement* parent) {
    return pf::make<KRXFeedStylesElement>(element, merchant, parent);
}
