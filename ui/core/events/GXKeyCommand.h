#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Modifier flags of a key, as key commands encode them.
inline constexpr uint32_t kGXKeyModifierCapsLock = 0x10000;
inline constexpr uint32_t kGXKeyModifierShift = 0x20000;
inline constexpr uint32_t kGXKeyModifierControl = 0x40000;
inline constexpr uint32_t kGXKeyModifierOption = 0x80000;
inline constexpr uint32_t kGXKeyModifierCommand = 0x100000;
inline constexpr uint32_t kGXKeyModifierMask = 0x1F0000;

// A keyboard key with modifiers that the first responder binds: either to a synthetic button
// type, so that the key presses that button, or to an operation sent along the responder chain.
struct GXKeyCommand {
    std::vector<uint16_t> keyCodes;  // HID keyboard usages
    uint32_t modifierFlags = 0;
    int32_t buttonType = 0;
    std::string action;

    static GXKeyCommand keyCommandWithKeyCodesModifierFlagsButtonType(std::vector<uint16_t> codes,
                                                                     uint32_t flags,
                                                                     int32_t buttonType) {
        return {std::move(codes), flags, buttonType, {}};
    }
    static GXKeyCommand keyCommandWithKeyCodesModifierFlagsAction(std::vector<uint16_t> codes,
                                                                 uint32_t flags,
                                                                 std::string action) {
        return {std::move(codes), flags, 0, std::move(action)};
    }
    bool matches(uint16_t usage, uint32_t flags) const;
};

// One key of the hardware keyboard as the window reports it.
struct GXKeyInput {
    uint16_t usage = 0;  // HID keyboard usage
    uint32_t modifierFlags = 0;
    bool down = true;
    // A key-down the keyboard repeats while the key is held.
    bool isRepeat = false;
    // The text the key types, if any.
    std::string text;
};
