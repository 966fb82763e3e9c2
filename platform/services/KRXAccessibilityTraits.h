#pragma once

#include <cstdint>

// The platform's accessibility trait bits, as its accessibility interface reads them from an
// element's trait mask. Each is a distinct power of two below the two bits the UI framework adds
// itself (0x40000 and 0x200000).
inline constexpr uint64_t kKRXAccessibilityTraitNone = 0;
inline constexpr uint64_t kKRXAccessibilityTraitButton = 0x1;
inline constexpr uint64_t kKRXAccessibilityTraitLink = 0x2;
inline constexpr uint64_t kKRXAccessibilityTraitImage = 0x4;
inline constexpr uint64_t kKRXAccessibilityTraitSelected = 0x8;
inline constexpr uint64_t kKRXAccessibilityTraitPlaysSound = 0x10;
inline constexpr uint64_t kKRXAccessibilityTraitKeyboardKey = 0x20;
inline constexpr uint64_t kKRXAccessibilityTraitStaticText = 0x40;
inline constexpr uint64_t kKRXAccessibilityTraitSummaryElement = 0x80;
inline constexpr uint64_t kKRXAccessibilityTraitNotEnabled = 0x100;
inline constexpr uint64_t kKRXAccessibilityTraitUpdatesFrequently = 0x200;
inline constexpr uint64_t kKRXAccessibilityTraitSearchField = 0x400;
inline constexpr uint64_t kKRXAccessibilityTraitAdjustable = 0x1000;
