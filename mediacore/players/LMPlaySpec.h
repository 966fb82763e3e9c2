#pragma once

#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// What a player needs to open a location: the kind's record, or its URL with the remote fields
// of a shared item, and the location's reference, written last.
struct LMPlaySpec {
    LMFourCharCode kind;
    LMLocationFilePayload file;  // 'FILE', 'MFIL'
    LMLocationDiscPayload disc;  // 'CD  '
    LMLocationBufferPayload buffer;  // 'MBUF'
    LMLocationDownloadPayload download;  // 'DWNL'
    char url[kLMLocationURLMax + 1];  // 'HTTP', 'SHRD'
    uint8_t shared;
    uint64_t storeItemVersion;
    uint64_t reservedStoreID;
    LMFourCharCode remoteCodecType;
    uint32_t remoteCodecSubtype;
    uint32_t remoteWord;
    uint8_t locationReference[32];
};
