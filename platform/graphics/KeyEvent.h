#pragma once

#include <cstdint>
#include <string>

namespace pf {

// Modifier flags as key commands encode them.
inline constexpr uint32_t kKeyModifierCapsLock = 0x10000;
inline constexpr uint32_t kKeyModifierShift = 0x20000;
inline constexpr uint32_t kKeyModifierControl = 0x40000;
inline constexpr uint32_t kKeyModifierOption = 0x80000;
inline constexpr uint32_t kKeyModifierCommand = 0x100000;
inline constexpr uint32_t kKeyModifierMask = 0x1F0000;

// Keys by their USB HID keyboard usage.
inline constexpr uint16_t kKeyUsageA = 0x04;  // through Z = 0x1D
inline constexpr uint16_t kKeyUsage1 = 0x1E;  // through 9 = 0x26, then 0 = 0x27
inline constexpr uint16_t kKeyUsageReturn = 0x28;
inline constexpr uint16_t kKeyUsageEscape = 0x29;
inline constexpr uint16_t kKeyUsageBackspace = 0x2A;
inline constexpr uint16_t kKeyUsageTab = 0x2B;
inline constexpr uint16_t kKeyUsageSpace = 0x2C;
inline constexpr uint16_t kKeyUsageRightArrow = 0x4F;
inline constexpr uint16_t kKeyUsageLeftArrow = 0x50;
inline constexpr uint16_t kKeyUsageDownArrow = 0x51;
inline constexpr uint16_t kKeyUsageUpArrow = 0x52;

// A key of the window's keyboard, or text it typed.
struct KeyEvent {
    enum class Type { KeyDown, KeyUp, Text };
    Type type = Type::KeyDown;
    uint16_t usage = 0;          // 0 for text
    uint32_t modifierFlags = 0;  // kKeyModifier… bits
    bool isRepeat = false;       // the key is held and the keyboard repeats it
    std::string text;            // typed text (UTF-8) for Type::Text
    double timestamp = 0;        // graphicsNow()
};

}  // namespace pf
