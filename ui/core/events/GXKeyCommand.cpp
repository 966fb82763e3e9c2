/*
 * Matches a key by exact masked modifiers and any of the listed usages.
 */
#include "ui/core/events/GXKeyCommand.h"

#include <algorithm>

bool GXKeyCommand::matches(uint16_t usage, uint32_t flags) const {
    return (flags & kGXKeyModifierMask) == modifierFlags &&
           std::find(keyCodes.begin(), keyCodes.end(), usage) != keyCodes.end();
}
