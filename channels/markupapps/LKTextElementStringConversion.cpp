/*
 * Builds an attributed string in layers: a base set of attributes, then the element's own colour,
 * alignment and wrapping replacing entries of the same key. Text without content or without a line
 * to take stops before that.
 */
#include "channels/markupapps/LKTextElementStringConversion.h"

#include "channels/markupapps/KRXAppKitColor.h"
#include "channels/markupapps/KRXTextConfiguration.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/markupkit/LKElementClasses.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

// The kit numbers alignments 1 left, 2 centre, 3 right; the framework 0 left, 1 right, 2 centre.
std::optional<int64_t> storedAlignment(int64_t kitAlignment) {
    // An unknown or unset alignment adds no override, so the base attributes decide.
    switch (kitAlignment) {
    case 1: return kGXStoredTextAlignmentLeft;
    case 2: return kGXStoredTextAlignmentCenter;
    case 3: return kGXStoredTextAlignmentRight;
    default: return std::nullopt;
    }
}

}  // namespace

pf::Ref<pf::AttributedString> toAttributedStringWithDefaultAttributesTextConfiguration(
    const LKTextElement* text, const pf::Value& defaultAttributes, const KRXTextConfiguration* configuration) {
    if (!text) return nullptr;
    // A configured count of 0 or more wins: with -1 the element's 2 lines apply, with 0 nothing is
    // shown.
    const int64_t lines = configuration && configuration->maxLines() >= 0 ? configuration->maxLines() : text->maxLines();
    std::string string = text->string();
    if (string.empty() || lines == 0) return nullptr;

    // The configuration's attributes replace the caller's as a whole; the two are not merged.
    pf::Value base = configuration && !configuration->defaultAttributes().isNull() ? configuration->defaultAttributes()
                                                                                   : defaultAttributes;
    pf::Value overrides = pf::Value::dictionary();
    if (auto color = KRXAppColorFromKitColor(text->valueForProperty("color")))
        overrides.setObjectForKey(pf::Value(color), PFForegroundColorKey);
    if (auto alignment = storedAlignment(text->alignment())) overrides.setObjectForKey(*alignment, GXTextAlignmentKey);
    // For other counts the base's line breaking stays.
    if (lines > 1) overrides.setObjectForKey(kGXStoredLineBreakWordWrap, GXLineBreakModeKey);
    pf::Value attributes = dictionaryByReplacingEntriesFromDictionary(base.isNull() ? pf::Value::dictionary() : base, overrides);
    return pf::AttributedString::withString(std::move(string), std::move(attributes));
}
