#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The trait strings controls describe themselves with (accessibilityTraitsList), and the two
// trait bits the framework adds to the platform's own.
inline constexpr const char* kGXAXTraitDimmed = "Dimmed";
inline constexpr const char* kGXAXTraitButton = "Button";
inline constexpr const char* kGXAXTraitKeyboardKey = "KeyboardKey";
inline constexpr const char* kGXAXTraitKeyboardDeleteKey = "KeyboardDeleteKey";
inline constexpr const char* kGXAXTraitTextField = "TextField";
inline constexpr const char* kGXAXTraitSelected = "Selected";
inline constexpr const char* kGXAXTraitAdjustable = "Adjustable";
inline constexpr const char* kGXAXTraitImage = "Image";
inline constexpr const char* kGXAXTraitStaticText = "StaticText";
inline constexpr const char* kGXAXTraitUpdates = "Updates";
inline constexpr const char* kGXAXTraitMorphic = "Morphic";
inline constexpr const char* kGXAXTraitHasTextCursor = "HasTextCursorTrait";
inline constexpr uint64_t kGXAXTraitTextFieldBit = 0x40000;
inline constexpr uint64_t kGXAXTraitHasTextCursorBit = 0x200000;

// The bit of a trait string in the platform's trait mask; 0 for strings without one.
uint64_t GXAXTraitBitForString(const std::string& trait);
// The OR of the bits of every string.
uint64_t GXAXTraitsMaskForList(const std::vector<std::string>& traits);

// What the screen reader asks of anything it describes. The answers here are what an object
// that says nothing about itself gives; controls refine them. An empty string is "none".
class GXAccessibilityObject {
public:
    virtual bool isAccessibilityElement() const { return false; }
    virtual std::string accessibilityLabel() const { return {}; }
    virtual std::string accessibilityValue() const { return {}; }
    virtual std::string accessibilityHint() const { return {}; }
    // A language identifier such as "en_US"; empty for the reader's own language.
    virtual std::string accessibilityLanguage() const { return {}; }

    virtual std::vector<std::string> accessibilityTraitsList() const { return {}; }
    // Spoken after the label.
    virtual std::string accessibilitySecondaryLabel() const { return {}; }
    // What a screen or container holds, spoken after accessibilityDelayForScreenContent().
    virtual std::string accessibilityScreenContent() const { return {}; }
    virtual float accessibilityDelayForScreenContent() const { return 0.5f; }
    // In place of the index-and-total phrase, for this object and for its children.
    virtual std::optional<std::string> accessibilityRangeString() const { return std::nullopt; }
    virtual std::optional<std::string> accessibilityRangeStringForChildren() const {
        return std::nullopt;
    }
    virtual bool accessibilityOutputsRange() const { return true; }
    virtual bool accessibilityOutputsRangeForChildren() const { return true; }
    // Elements the arrows walk through without moving the focus (tables); null for none.
    virtual pf::Value accessibilityNonFocusableElements() const { return {}; }
    virtual bool accessibilityElementIsHidden() const { return false; }

    // The main menu's screen, which Menu returns to: the reader names it again then.
    virtual bool accessibilityIsMainMenuScreen() const { return false; }
    // Rows whose secondary label changes under an unchanged label: the reader announces them.
    virtual bool accessibilityAnnouncesSecondaryLabelChanges() const { return false; }
    // When the label's language cannot be spoken, say the language's name instead.
    bool accessibilityOutputsLanguageNameIfCannotSpeakLanguage() const {
        return _outputsLanguageName.value_or(false);
    }
    void setAccessibilityOutputsLanguageNameIfCannotSpeakLanguage(bool outputs) {
        _outputsLanguageName = outputs;
    }

protected:
    ~GXAccessibilityObject() = default;

private:
    std::optional<bool> _outputsLanguageName;
};

// The same questions for any value: a string answers its text as label, an adopter of
// GXAccessibilityObject its own answers, an image its label; anything else the defaults.
const GXAccessibilityObject* GXAXObjectForValue(const pf::Value& value);
// Whether the value answers accessibilityLabel at all.
bool GXAXAnswersLabel(const pf::Value& value);
std::string GXAXLabelForValue(const pf::Value& value);
std::string GXAXSecondaryLabelForValue(const pf::Value& value);
std::vector<std::string> GXAXTraitsListForValue(const pf::Value& value);
bool GXAXIsElementForValue(const pf::Value& value);
