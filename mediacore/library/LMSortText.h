#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;
struct LMBitSet256;
struct LMStringPool;
struct LMTrack;

// Sort states of a slot: 0 not yet derived, 1..127 an explicit text (the giver's value), 128
// derived with no text of its own (the display text is the key), 129 derived without its prefix.
inline constexpr uint8_t kLMSortStateUnset = 0;
inline constexpr uint8_t kLMSortStateDerivedPlain = 128;
inline constexpr uint8_t kLMSortStateDerivedStripped = 129;
// Slot 7 reads the album artist when set, else the artist; slot 6 does not exist.
inline constexpr int kLMSortSlotGroupingArtist = 7;

// Derivation options.
inline constexpr uint32_t kLMSortDeriveOverExplicit = 0x1;
inline constexpr uint32_t kLMSortDeriveKeepStates = 0x2;
// LMTrackUpdateDerivedFields modes.
inline constexpr uint32_t kLMSortUpdateKeepStates = 0x2;
inline constexpr uint32_t kLMSortUpdateSkipUnset = 0x4;

struct LMSortKeyDescriptor;
using LMSortTextSetter = OSStatus (*)(LMSortKeyDescriptor* descriptor, const UniChar* ustr);

// Built on demand for one slot of one track; never stored.
struct LMSortKeyDescriptor {
    int slot;
    uint32_t displayProperty;
    uint32_t sortProperty;
    uint32_t slotField;  // 30 + slot for slots 0..5, 0 for slot 7
    LMStringPool* displayPool;
    uint32_t* displayKey;
    LMStringPool* sortPool;
    uint32_t sortKey;
    uint8_t* state;
    LMSortTextSetter setter;
    LMTrack* track;
    uint8_t* cacheByte;  // slot 0 only
    uint32_t infoMaskBits[2];  // the slot's bits in the media-information change masks
};

// The text without its leading blanks, punctuation and controls and without a sort prefix of
// the context's table. True only when a prefix went and something is left.
bool LMSortStringStripPrefix(AppContext* context, const UniChar* characters, int64_t count, UniChar* out);

OSStatus LMTrackGetSortDescriptor(LMTrack* track, int slot, LMSortKeyDescriptor* descriptor);
OSStatus LMTrackSortTextSetter(LMSortKeyDescriptor* descriptor, const UniChar* ustr);
bool LMTrackDeriveSortKey(AppContext* context, LMSortKeyDescriptor* descriptor, uint32_t options);
// Derives the slot (0..5) with no options: explicit texts stay, derived ones follow their text.
void LMTrackDeriveSortText(LMTrack* track, int slot);
// Stores a sort text with its state; an empty text with an explicit state derives at once.
OSStatus LMTrackSetSortTextWithState(LMTrack* track, int slot, const UniChar* ustr, uint8_t state);
// The stored sort text (empty when there is none), derived first when the slot is unset; slot 7
// reads the album artist's or the artist's.
OSStatus LMTrackGetSortText(LMTrack* track, int slot, UniChar* ustr);
OSStatus LMTrackGetSortCharacters(LMTrack* track, int slot, const UniChar** characters, int32_t* count);
void LMTrackRederiveSortName(LMTrack* track, uint32_t options);
void LMTrackRefreshSortAlbum(LMTrack* track, uint32_t options);
void LMTrackRefreshSortArtist(LMTrack* track, uint32_t options);
void LMTrackUpdateDerivedFields(LMTrack* track, LMBitSet256* changes, uint32_t mode);
void LMTrackClearSortCaches(LMTrack* track);
// The comparison caches of one slot (0..5), or of the genre with slot 6.
void LMTrackClearSlotCaches(LMTrack* track, int slot);
