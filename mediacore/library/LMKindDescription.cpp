/*
 * Finds the localised kind text, long and short, for a track location.
 * LMTrackLocationGetKindDescription gathers the facts into a KindInput, choose maps them to a base
 * text number, and the location's kind then decides on the stream form or the shared suffix.
 * Problems on the way show as empty texts, not as an error, so kLMNoErr does not mean that a text
 * was found.
 */
#include "mediacore/library/LMKindDescription.h"

#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlayTypes.h"
#include "mediacore/runtime/LMString.h"

#include <atomic>

namespace {

// What a description is chosen from.
struct KindInput {
    LMFourCharCode kind;
    int32_t pluginIndex;
    uint32_t typeClass;
    LMFourCharCode fileType;
    uint8_t storeFlags[4];  // store info bits 0x2, 0x4, 0x8 and 0x20
    // Filled only for shared locations.
    uint64_t storeItemVersion;
    uint64_t storeReservedID;
    uint32_t cloudStatus;
    LMFourCharCode remoteCodec;
    // Stays 0 when the codec is not derived or cannot be determined.
    uint32_t codecCode;
};

// The texts of one description: its file, stream and short forms follow one another from `first`.
enum Description : uint32_t {
    // The bases lie three apart to leave room for the forms: kAACAudio is 0x23290004, its stream
    // form 0x23290005 and its short form 0x23290006. A new base must keep that spacing.
    kNone = 0,
    kMPEGAudio = 0x23290001,
    kAACAudio = 0x23290004,
    kLosslessAudio = 0x23290007,
    kPurchasedAAC = 0x2329000A,
    kAudiobook = 0x2329000D,
    kMPEG4Video = 0x23290010,
    kPurchasedVideo = 0x23290013,
    kMovie = 0x23290016,
    k3GPPVideo = 0x23290019,
    kAIFFAudio = 0x2329001C,
    kWAVAudio = 0x2329001F,
    kAudio = 0x23290022,
    kPlaylist = 0x23290025,
    kBook = 0x23290028,
    kPDFDocument = 0x2329002B,
};
constexpr uint32_t kStreamForm = 1;
constexpr uint32_t kShortForm = 2;
constexpr uint32_t kSharedSuffix = 0x23290031;
constexpr uint16_t kNoDerivedCodec = 0x10;

// The type class decides first. Purchase state matters only for M4A, M4V and MP4, and for M4A it
// is tested before the codec, so a purchased track with codec 601 is still described as purchased.
Description choose(const KindInput& in) {
    const bool purchased = in.storeFlags[0] != 0;
    switch (in.typeClass) {
    case LMFourCC("MPEG"): return kMPEGAudio;
    case LMFourCC("M4A "):
        if (purchased) return kPurchasedAAC;
        return in.codecCode == 601 ? kLosslessAudio : kAACAudio;
    case LMFourCC("M4B "): return kAudiobook;
    case LMFourCC("M4V "): case LMFourCC("MP4 "): return purchased ? kPurchasedVideo : kMPEG4Video;
    case LMFourCC("MooV"): return kMovie;
    case LMFourCC("3gp "): case LMFourCC("3gp2"): return k3GPPVideo;
    case LMFourCC("AIFF"): return kAIFFAudio;
    case LMFourCC("WAVE"): return kWAVAudio;
    case LMFourCC("Sd2f"): return kAudio;
    case LMFourCC("EPUB"): return kBook;
    case LMFourCC("PDF "): return kPDFDocument;
    case LMFourCC("PLS "): case LMFourCC("RMP "): return kPlaylist;
    default: return kNone;
    }
}

void put(UniChar* out, const LMString& text) {
    if (out) text.getUStr(out);
}

// Re-entry through the plug-in calls gets empty texts.
std::atomic<bool> describing{false};

}  // namespace

OSStatus LMTrackLocationGetKindDescription(LMTrackLocation* location, UniChar* text, UniChar* shortText) {
    if (text) text[0] = 0;
    if (shortText) shortText[0] = 0;
    // Validity is tested first, so an invalid location never sets the flag. The flag is shared by
    // the whole process: a call on another thread meanwhile also gets empty texts.
    if (!LMTrackLocationIsValid(location) || describing.exchange(true)) return kLMNoErr;
    // Resets the flag on every return below; a flag left set would make all later calls return
    // empty texts.
    struct Clear {
        ~Clear() { describing.store(false); }
    } clear;

    KindInput in{};
    in.kind = location->kind;
    if (location->fileType) {
        // A known file type needs no play spec. When no entry matches, the type class stays 0 and
        // choose returns kNone.
        if (const LMPlayTypeEntry* entry = LMPlayPluginFindTypeEntry(location->fileType, 0, &in.pluginIndex)) {
            in.typeClass = entry->typeClass;
            in.fileType = entry->fileType;
        }
    } else {
        if (LMTrackLocationPrepare(location, 98) != kLMNoErr) return kLMNoErr;
        LMPlaySpec spec{};
        if (LMTrackLocationGetPlaySpec(location, &spec) != kLMNoErr) return kLMNoErr;
        in.fileType = LMTrackLocationGetPlayType(spec.kind, &spec, &in.typeClass, &in.pluginIndex);
        // Stored so that later calls can take the shorter branch above.
        LMTrackLocationSetFileType(location, in.fileType);
    }
    const LMTrackLocationStoreInfo* store = location->storeInfo;
    const LMTrack* track = location->track;
    // A cloud status of 2 counts as purchased even when the store flag is not set.
    in.storeFlags[0] = uint8_t((store->flags & 0x2) || track->cloudStatus == 2);
    in.storeFlags[1] = uint8_t(store->flags & 0x4);
    in.storeFlags[2] = uint8_t(store->flags & 0x8);
    in.storeFlags[3] = uint8_t(store->flags & 0x20);
    in.storeItemVersion = store->storeItemVersion;
    in.storeReservedID = store->reservedStoreID;
    in.cloudStatus = track->cloudStatus;
    if (location->kind == kLMLocationSHRD) in.remoteCodec = location->payload.shared.codecType;
    // Tracks with this bit skip the codec lookup, so an M4A that is not purchased is then
    // described as AAC.
    if (!(track->flags2 & kNoDerivedCodec)) {
        LMCodecCode code = 0;
        if (LMTrackLocationGetCodecCode(location, &code, true) == kLMNoErr) in.codecCode = code;
    }

    const Description chosen = choose(in);
    if (chosen == kNone) {
        // The long text stays empty here; the short one is replaced unless the location's kind is
        // kLMLocationDWNL.
        if (in.kind != kLMLocationDWNL) put(shortText, LMCopyLocalizedString(0));
        return kLMNoErr;
    }
    // The kind picks the form of the long text only; the short form is the same for streams and
    // files.
    LMString full = LMCopyLocalizedString(chosen + (in.kind == kLMLocationHTTP ? kStreamForm : 0));
    LMString brief = LMCopyLocalizedString(chosen + kShortForm);
    // The suffix goes on both texts. A location has one kind, so it never meets the stream form.
    if (in.kind == kLMLocationSHRD) {
        LMString suffix = LMCopyLocalizedString(kSharedSuffix);
        full.append(suffix);
        brief.append(suffix);
    }
    put(text, full);
    put(shortText, brief);
    return kLMNoErr;
}

// Either pair may be null and is then skipped. The returned array is static, so the caller must
// not free it.
const uint32_t* LMKindDescriptionDependencies(uint32_t maskPair[2], uint32_t secondPair[2]) {
    static const uint32_t kSummaries[] = {133, 0};
    if (maskPair) {
        maskPair[0] = 0x2000006;
        maskPair[1] = 0x2000000;
    }
    if (secondPair) secondPair[0] = secondPair[1] = 0;
    return kSummaries;
}
