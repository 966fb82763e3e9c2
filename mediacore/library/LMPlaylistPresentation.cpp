/*
 * Works out whether a playlist is hidden and whether it is kept from sharing clients.
 * LMPlaylistGetPresentation takes a first answer from the kind code, lets either the library rule
 * or the special-kind rule change it, and applies the hiding flags last, so that these can hide a
 * playlist but not reveal one. The two functions after it read that one result. Nothing is cached,
 * so each call reflects the present settings and contents.
 */
#include "mediacore/library/LMPlaylistPresentation.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/store/MusicStore.h"

namespace {

// A playlist without a root counts as empty; one that holds only groups does not.
bool isEmpty(const LMPlaylist* playlist) {
    return !playlist->root || (playlist->root->trackCount == 0 && playlist->root->groupCount == 0);
}

bool isMainLibrary(const LMDatabase* database) { return database->flags & kLMDatabaseMainLibrary; }

uint8_t hideFlag(const AppContext* context, int index) { return context ? context->playlistHideFlags[index] : 0; }

// A hidden special playlist still shows its contents outside the main library.
bool hiddenUnlessPopulated(const LMPlaylist* playlist) {
    return isMainLibrary(playlist->database) || isEmpty(playlist);
}

// `hidden` comes in as the answer by kind code and is handed back for the kinds that have no rule
// of their own here; the other cases ignore it.
bool libraryPlaylistHidden(const LMPlaylist* playlist, bool hidden) {
    const LMDatabase* database = playlist->database;
    const AppContext* context = playlist->context;
    switch (database->kind) {
    case LMFourCC("lib "):
        // Without a context the main library stays visible, as does a library that is not the main
        // one.
        return isMainLibrary(database) && context && context->libraryShown == 0;
    case LMFourCC("musi"):
        return MusicStoreGetSiteMode(playlist->context) == kMusicStoreSiteModeNormal;
    case LMFourCC("tune"):
        return hideFlag(context, kLMPlaylistHideFlagRadio) || (context && context->hideRadioDatabase);
    case LMFourCC("KRXR"): case LMFourCC("KRXS"): case LMFourCC("MP3D"): case LMFourCC("vmRA"):
    case LMFourCC("audc"): case LMFourCC("dvd "): case LMFourCC("iRaw"): case LMFourCC("srvr"):
    case LMFourCC("trem"): case kLMDatabaseKindMusicPlayer:
        return hidden;
    default:
        return true;
    }
}

int hideFlagOfKind(uint32_t kind) {
    switch (kind) {
    case 2: return kLMPlaylistHideFlagKind2;
    case 3: return kLMPlaylistHideFlagKind3;
    case 5: return kLMPlaylistHideFlagKind5;
    case 6: return kLMPlaylistHideFlagKind6;
    case 18: return kLMPlaylistHideFlagKind18;
    case 31: return kLMPlaylistHideFlagKind31;
    // Reached by kind 10, the one remaining kind the caller passes.
    default: return kLMPlaylistHideFlagKind10;
    }
}

void specialPresentation(const LMPlaylist* playlist, LMPlaylistPresentation* answer) {
    const AppContext* context = playlist->context;
    const uint32_t kind = playlist->specialKind;
    // These kinds keep the answer given by the kind code.
    if (kind == 0 || (kind >= 200 && kind <= 255)) return;
    switch (kind) {
    case 2: case 3: case 5: case 31: case 6: case 18: case 10: {
        bool flagged = hideFlag(context, hideFlagOfKind(kind));
        if (kind == 10) flagged = flagged || (context && context->hideSpecialKind10);
        // An assignment, not an OR: for these kinds an unset flag shows the playlist even if its
        // kind code had hidden it.
        answer->hidden = flagged && hiddenUnlessPopulated(playlist);
        answer->notShared = kind == 6 || kind == 18;
        return;
    }
    case 4: case 7: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 19: case 20: case 28:
    case 34: case 39: case 42: case 44: case 46:
        return;
    case 23: case 26: case 35: case 36: case 38: case 40: case 52:
        answer->notShared = true;
        return;
    case 43:
        answer->hidden = MusicStoreGetSiteMode(playlist->context) != 101;
        answer->notShared = true;
        return;
    case 27: case 32: case 33: case 37: case 45: case 47: case 48: case 49: case 50: case 51:
        answer->hidden = true;
        answer->notShared = true;
        return;
    default:
        answer->hidden = true;
        return;
    }
}

}  // namespace

OSStatus LMPlaylistGetPresentation(const LMPlaylist* playlist, LMPlaylistPresentation* out) {
    if (!out) return kLMParamErr;
    *out = {};
    // The answer is already cleared by now, so a caller that ignores the error reads false in both
    // fields.
    if (!LMPlaylistIsValid(playlist) || !LMDatabaseIsValid(playlist->database)) return kLMParamErr;
    LMPlaylistPresentation answer{};
    switch (playlist->kindCode) {
    case LMFourCC("file"): case LMFourCC("tune"): case LMFourCC("cd  "): case LMFourCC("dvd "): case LMFourCC("remt"):
        break;
    default:
        answer.hidden = true;
        break;
    }
    if (playlist->flags & kLMPlaylistLibrary) answer.hidden = libraryPlaylistHidden(playlist, answer.hidden);
    else specialPresentation(playlist, &answer);
    // This flag overrides everything before it and also withholds the playlist from clients; the
    // conditions below only hide it and leave notShared alone.
    if (playlist->flags & kLMPlaylistHidden) {
        answer.hidden = true;
        answer.notShared = true;
    } else if (((playlist->flags & kLMPlaylistShownWhileNonEmpty) && isEmpty(playlist)) ||
               (playlist->flags2 & kLMPlaylist2Hidden)) {
        answer.hidden = true;
    }
    *out = answer;
    return kLMNoErr;
}

bool LMPlaylistIsHidden(const LMPlaylist* playlist) {
    LMPlaylistPresentation answer;
    // A playlist that yields no answer counts as hidden.
    return LMPlaylistGetPresentation(playlist, &answer) != kLMNoErr || answer.hidden;
}

bool LMPlaylistAffectsSharedLists(const LMPlaylist* playlist) {
    LMPlaylistPresentation answer;
    // Success also proves the database valid, so it can be read below. Being hidden does not
    // matter here; only notShared does.
    if (LMPlaylistGetPresentation(playlist, &answer) != kLMNoErr || answer.notShared) return false;
    const LMDatabase* database = playlist->database;
    return isMainLibrary(database) || database->kind == LMFourCC("srvr");
}
