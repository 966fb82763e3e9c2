#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <memory>

struct LMTrackLocation;

// The shared handler through which an operation reaches a location's media. Only the
// operations the library asks of a file are here; each answers -4 until a player provides it.
class PlayerHandler {
public:
    virtual ~PlayerHandler() = default;
    // The text the file carries for the library, or null.
    virtual pf::Value copyFileText() { return {}; }
    virtual OSStatus storeFileText(const pf::Value&) { return kLMUnimplementedErr; }
    // 16 bytes that name the file.
    virtual OSStatus readFileIdentity(uint8_t*) { return kLMUnimplementedErr; }
    // The 568-byte track information block.
    virtual OSStatus readTrackInformation(uint8_t*) { return kLMUnimplementedErr; }
};

// Opens a handler for a location (purpose 0 to write, 2 to read facts); null when none can.
// No player is installed yet, so none opens unless an opener is set.
std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayerSimple(LMTrackLocation* location, uint32_t purpose);
using LMPlayerHandlerOpener = std::function<std::shared_ptr<PlayerHandler>(LMTrackLocation*, uint32_t)>;
void LMSetPlayerHandlerOpener(LMPlayerHandlerOpener opener);

// Probes the location's media into its records; succeeds without filling anything until the
// media-information code reads files.
OSStatus LMTrackLocationLoadMediaInfo(LMTrackLocation* location);
