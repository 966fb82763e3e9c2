#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

// Sizes of the preference blocks kept in the library context.
inline constexpr size_t kLMUserPreferencesSize = 68600;
inline constexpr size_t kLMMachinePreferencesSize = 4820;
inline constexpr size_t kLMPairingPreferencesSize = 516;
inline constexpr size_t kLMTapdeckPreferencesSize = 30884;
inline constexpr size_t kLMMachineRuntimeStateSize = 46;
inline constexpr size_t kLMLibrarySettingsSize = 4816;

// The library's settings block: not a stored blob; made with the preferences, owned by the
// context.
struct LMLibrarySettings {
    uint8_t bytes[kLMLibrarySettingsSize];
    pf::Value object;  // released by LMLibrarySettingsDispose
    void* memory;  // freed by LMLibrarySettingsDispose
};

// The library context: one per process. These are its preference blocks and the flags kept
// beside them; the blocks hold their stored (big-endian) form, and their fields are read and
// written through the accessors of LMPreferences.h.
struct AppContext {
    uint8_t userPreferences[kLMUserPreferencesSize];
    uint8_t machinePreferences[kLMMachinePreferencesSize];
    uint8_t machineRuntimeState[kLMMachineRuntimeStateSize];
    uint8_t pairingPreferences[kLMPairingPreferencesSize];
    uint8_t tapdeckPreferences[kLMTapdeckPreferencesSize];  // the paired-remote table
    LMLibrarySettings librarySettings;
    // A 16-bit value the user defaults take at offset 896.
    uint16_t defaultViewOption;

    bool userDefaultsUsed;
    bool userUpgraded;
    bool machineDefaultsUsed;
    bool machineUpgraded;
    bool preferencesLoaded;
    bool revisionFlag;
    bool dada;
    int32_t logLevel;
};
