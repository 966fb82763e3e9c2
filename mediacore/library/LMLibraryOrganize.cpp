/*
 * Puts a track's file where its metadata says it belongs. LMTrackLocationOrganizeFile prepares the
 * location, asks LMDatabaseRequestTrackFolder for the folder, composes a name, moves the file,
 * stores the new path in the location and then announces it. The folder itself comes from the
 * database's message handler, not from a direct call. A two-bit state in the location's flags
 * steers the run and keeps it from being entered again while the location is being prepared.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryFolders.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMStrUtilities.h"

#include <cstring>

namespace {

// Bits 8 and 9 of the location's flags hold a number from 0 to 3; state 2, for instance, is stored
// as 0x200.
constexpr uint32_t kOrganizeStateMask = 0x300;
constexpr int kOrganizeStateShift = 8;
constexpr uint32_t kTrackNameFromFile = 0x10;
constexpr uint16_t kTrack2FolderHint = 0x10;
constexpr size_t kFileNamesWithTrackNumbersOffset = 84;
constexpr int kVersionTextMax = 15;
constexpr uint32_t kMovieExtras = 0x10002;
constexpr uint32_t kNotTheFeature = 0x10090;

// Either the context's setting or the preference is enough, but the preference counts only when it
// is exactly 1.
bool sortFieldNaming(const AppContext* context) {
    return context->sortFieldNaming || LMPrefGetInt("file-using-sort-fields", 0) == 1;
}

uint32_t organizeState(const LMTrackLocation* location) {
    return (location->flags & kOrganizeStateMask) >> kOrganizeStateShift;
}

// The old state is cleared before the new one goes in, and the final mask keeps an oversized value
// from spilling into neighbouring flags.
void setOrganizeState(LMTrackLocation* location, uint32_t state) {
    location->flags = (location->flags & ~kOrganizeStateMask) | ((state << kOrganizeStateShift) & kOrganizeStateMask);
}

// `version` needs room for kVersionTextMax + 1 characters and is an empty string when there is no
// version or it cannot be read.
void versionOf(LMTrackLocation* location, char* version) {
    version[0] = 0;
    if (!location->storeInfo || !location->storeInfo->versionText) return;
    char* text = nullptr;
    if (LMStringPoolCopyCString(&location->track->database->stringPools[20], location->storeInfo->versionText,
                                &text) != kLMNoErr || !text)
        return;
    std::strncpy(version, text, kVersionTextMax);
    // strncpy adds no terminator when the text fills all 15 places, so it is set here in any case.
    version[kVersionTextMax] = 0;
    // The pool hands out an allocated copy that this function has to free.
    LMMemFree(text);
}

}  // namespace

// Gathers the names into local buffers and sends their addresses, so the handler has to be done
// with them by the time LMDatabaseSendMessage returns. The answer comes back through `folder`,
// whose address travels in word 7.
OSStatus LMDatabaseRequestTrackFolder(LMDatabase* database, LMTrack* track, LMFileRef* folder) {
    if (!LMDatabaseIsValid(database) || !LMTrackIsValid(track) || !folder) return kLMParamErr;
    const bool bySort = sortFieldNaming(database->context);
    UStr255 title{}, artist{}, album{}, show{};
    if (bySort) {
        (void)LMTrackGetEffectiveSortText(track, LMTrackSortSlot::name, title);
        (void)LMTrackGetEffectiveSortText(track, LMTrackSortSlot::albumArtist, artist);
        // The album artist is preferred so that an album with varying track artists stays in one
        // folder; the track's artist is used only when there is none.
        if (!artist[0]) (void)LMTrackGetEffectiveSortText(track, LMTrackSortSlot::artist, artist);
        (void)LMTrackGetEffectiveSortText(track, LMTrackSortSlot::album, album);
        (void)LMTrackGetEffectiveSortText(track, LMTrackSortSlot::showName, show);
    } else {
        (void)LMTrackGetName(track, title);
        (void)LMTrackGetText(track, LMTrackText::albumArtist, artist);
        if (!artist[0]) (void)LMTrackGetArtist(track, artist);
        (void)LMTrackGetAlbum(track, album);
        (void)LMTrackGetText(track, LMTrackText::showName, show);
    }
    const uint32_t mediaKind = LMTrackGetMediaKind(track, 0);
    // A movie's extras are filed with the movie: they take the title of the album's first item
    // that is not itself an extra.
    if ((mediaKind & kMovieExtras) == kMovieExtras && LMAlbumIsValid(track->album) &&
        track->album->kind != kLMAlbumKindRoot) {
        for (LMTrack* item = LMAlbumGetFirstTrack(track->album); item; item = LMAlbumTrackGetNext(item)) {
            // If every item of the album is passed over, the track's own title remains in use.
            if (LMTrackGetMediaKind(item, 0) & kNotTheFeature) continue;
            (void)LMTrackGetName(item, title);
            break;
        }
    }
    LMDatabaseMessageBlock request{};
    request.words[0] = mediaKind;
    request.words[1] = reinterpret_cast<uintptr_t>(title);
    request.words[2] = reinterpret_cast<uintptr_t>(artist);
    request.words[3] = reinterpret_cast<uintptr_t>(album);
    request.words[4] = reinterpret_cast<uintptr_t>(show);
    // Season 0 stands for unknown, and the alternate layout then adds no season folder.
    request.words[5] = track->showInfo ? track->showInfo->seasonNumber : 0;
    uint8_t* flags = request.wordBytes(kLMFolderRequestFlagsWord);
    flags[kLMFolderRequestCompilation] = (track->flags & kLMTrackCompilation) ? 1 : 0;
    flags[1] = (track->flags2 & kTrack2FolderHint) ? 1 : 0;
    flags[kLMFolderRequestBuild] = 1;
    request.words[7] = reinterpret_cast<uintptr_t>(folder);
    return LMDatabaseSendMessage(database, LMFourCC("tdfl"), &request);
}

// State 3 leaves at once, forced or not. State 2 marks a run in its prepare step, and an unforced
// call leaves then too. State 1 survives `force` and lets a file from outside the media folder be
// moved in, which state 0 refuses.
OSStatus LMTrackLocationOrganizeFile(LMTrackLocation* location, uint32_t changesA, uint32_t changesB,
                                     const LMFileRef* mediaFolder, bool force, uint32_t prepareOptions) {
    (void)changesA;
    (void)changesB;
    if (!LMTrackLocationIsValid(location) || !LMTrackIsValid(location->track) ||
        !LMDatabaseIsValid(location->track->database))
        return kLMParamErr;
    if (LMLibraryIsReadOnly()) return kLMNoErr;
    LMTrack* track = location->track;
    LMDatabase* database = track->database;
    AppContext* context = database->context;

    uint32_t state = organizeState(location);
    if (state == 3) return kLMNoErr;
    if (force && state != 1) state = 0;
    else if (!force && state == 2) return kLMNoErr;
    // Nothing is to be done for this location, and resetting the state also drops a waiting state
    // 1.
    if (location->kind != kLMLocationFILE || !(force || context->organizeFilesOnChange)) {
        setOrganizeState(location, 0);
        return kLMNoErr;
    }

    // Marks the location as busy, so an unforced call for it made from within the prepare step
    // returns without moving anything. The earlier state is put back straight afterwards.
    setOrganizeState(location, 2);
    OSStatus status = LMTrackLocationPrepare(location, prepareOptions);
    setOrganizeState(location, state);
    // Each exit from here on goes through this, so state 1 is used up by one attempt even if that
    // attempt fails.
    auto finish = [&](OSStatus result) {
        setOrganizeState(location, 0);
        return result;
    };
    if (status != kLMNoErr) return finish(status);

    const LMFileRef file = location->payload.file.file;
    const LMFileRef* media = mediaFolder ? mediaFolder : &context->mediaFolder;
    if (state == 0 && !LMFileRefIsAncestorOf(media, &file)) return finish(kLMNoErr);

    UStr255 title{};
    const bool withTrackNumbers = LMPrefBlockGet8(context->userPreferences, kFileNamesWithTrackNumbersOffset) != 0;
    // The sort name is used only without track numbers; with them the plain name follows the
    // number, even where sort fields name the folders.
    if (sortFieldNaming(context) && !withTrackNumbers)
        (void)LMTrackGetEffectiveSortText(track, LMTrackSortSlot::name, title);
    else
        (void)LMTrackGetName(track, title);

    LMFileRef folder{};
    // A folder that cannot be had is not an error for the caller: the file stays put and the
    // result is 0.
    if (LMDatabaseRequestTrackFolder(database, track, &folder) != kLMNoErr) return finish(kLMNoErr);

    UStr255 current{}, currentBase{}, extension{}, baseName{};
    if (OSStatus nameStatus = LMFileRefGetName(&file, current)) return finish(nameStatus);
    LMUStrSplitExtension(current, currentBase, extension);
    // Such a track keeps its present base name, so only its folder can change.
    if (track->flags & kTrackNameFromFile) {
        LMUStrCopy(currentBase, baseName);
    } else {
        // An untitled track is named after its current file, as the name would otherwise have no
        // title part.
        if (!title[0]) LMUStrCopy(currentBase, title);
        // A file without an extension gets its type code written out as one.
        if (!extension[0]) LMFourCharCodeToUStr(LMTrackLocationGetFileType(location), extension);
        char version[kVersionTextMax + 1];
        versionOf(location, version);
        // Without media information the class is 0, which adds no quality suffix.
        const uint32_t quality = location->mediaInfo ? location->mediaInfo->videoQualityClass : 0;
        if (OSStatus nameStatus = LMLibraryMakeFileName(context, title, track->discNumber, track->discCount,
                                                        track->trackNumber, quality, version, baseName))
            return finish(nameStatus);
    }

    LMFileRef moved{};
    status = LMLibraryMoveFile(database, media, &file, &folder, baseName, extension, &moved);
    if (status != kLMNoErr) return finish(status);
    // Stored only after the move has succeeded; after a failure the location still points to the
    // old path.
    location->payload.file.file = moved;
    // The location string is refreshed only where one already exists; none is added to a location
    // that lacks it.
    if (location->pool && location->textKeys[0]) (void)LMTrackLocationSetLocationString(location, moved.path);

    // Sent last, so that the handler finds the new path in the location. Its status is ignored
    // because the move is already done.
    LMDatabaseMessageBlock note{};
    note.words[0] = reinterpret_cast<uintptr_t>(location);
    (void)LMDatabaseSendMessage(database, LMFourCC("tdul"), &note);
    return finish(kLMNoErr);
}
