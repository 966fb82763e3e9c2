#include "ui/core/accessibility/GXAccessibilityObject.h"

#include "platform/services/KRXAccessibilityTraits.h"
#include "platform/services/KRXImage.h"

#include <map>

uint64_t GXAXTraitBitForString(const std::string& trait) {
    // Built once; strings without a bit of their own add nothing.
    static const std::map<std::string, uint64_t, std::less<>>* table = new std::map<std::string, uint64_t, std::less<>>{
        {kGXAXTraitDimmed, kKRXAccessibilityTraitNotEnabled},
        {kGXAXTraitButton, kKRXAccessibilityTraitButton},
        {kGXAXTraitKeyboardKey, kKRXAccessibilityTraitKeyboardKey},
        {kGXAXTraitTextField, kGXAXTraitTextFieldBit},
        {kGXAXTraitSelected, kKRXAccessibilityTraitSelected},
        {kGXAXTraitAdjustable, kKRXAccessibilityTraitAdjustable},
        {kGXAXTraitImage, kKRXAccessibilityTraitImage},
        {kGXAXTraitStaticText, kKRXAccessibilityTraitStaticText},
        {kGXAXTraitUpdates, kKRXAccessibilityTraitUpdatesFrequently},
        {kGXAXTraitHasTextCursor, kGXAXTraitHasTextCursorBit},
    };
    auto it = table->find(trait);
    return it == table->end() ? 0 : it->second;
}

uint64_t GXAXTraitsMaskForList(const std::vector<std::string>& traits) {
    uint64_t mask = 0;
    for (const auto& trait : traits) mask |= GXAXTraitBitForString(trait);
    return mask;
}

const GXAccessibilityObject* GXAXObjectForValue(const pf::Value& value) {
    return dynamic_cast<const GXAccessibilityObject*>(value.objectValue().get());
}

bool GXAXAnswersLabel(const pf::Value& value) {
    if (value.isString()) return true;
    if (GXAXObjectForValue(value)) return true;
    return value.objectValueAs<KRXImage>() != nullptr;
}

std::string GXAXLabelForValue(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    if (const auto* object = GXAXObjectForValue(value)) return object->accessibilityLabel();
    if (auto image = value.objectValueAs<KRXImage>()) return image->accessibilityLabel();
    return {};
}

std::string GXAXSecondaryLabelForValue(const pf::Value& value) {
    const auto* object = GXAXObjectForValue(value);
    return object ? object->accessibilitySecondaryLabel() : std::string();
}

std::vector<std::string> GXAXTraitsListForValue(const pf::Value& value) {
    const auto* object = GXAXObjectForValue(value);
    return object ? object->accessibilityTraitsList() : std::vector<std::string>();
}

bool GXAXIsElementForValue(const pf::Value& value) {
    if (const auto* object = GXAXObjectForValue(value)) return object->isAccessibilityElement();
    if (auto image = value.objectValueAs<KRXImage>()) return image->isAccessibilityElement();
    return false;
}
