/*
 * Picks a collection's default placeholder name from its kind or its first item, and derives the
 * default column count from that name.
 */
#include "channels/markupapps/LKCollectionElementUtils.h"

#include "channels/markupapps/KRXAppPlaceholders.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/URLLKAdditions.h"

std::string defaultPlaceholder(const LKCollectionElement& collection) {
    if (collection.isKindOfClass(LKCarouselElement::elementClass())) return "pl7";
    pf::Ref<LKViewElement> first;
    // Empty sections are passed over; the first item found decides for the whole collection.
    for (const auto& section : collection.sections()) {
        auto items = section->items();
        if (!items.empty()) {
            first = items.front();
            break;
        }
    }
    if (first && first->isKindOfClass(LKLockupElement::elementClass())) {
        if (auto image = pf::dynamicCast<LKImageElement>(first->elementForProperty("image"))) {
            // Only a resource URL carries a usable name, so a null or other URL falls through to
            // the general default.
            const pf::URL placeholder = image->placeholderURL();
            if (!placeholder.isNull() && krx_isResourceURL(placeholder)) return krx_resourceName(placeholder);
        }
    }
    return "pl2";
}

int defaultColumnCount(const LKCollectionElement& collection) {
    return KRXAppDefaultColumnCountForPlaceholder(defaultPlaceholder(collection));
}
