/*
 * Groups a database's tracks into albums and keeps each album's keys, track order and cached
 * attributes in step with its tracks. LMAlbumFindOrCreate picks an album by media kind and hands
 * back a reference, LMAlbumAddTrack and LMAlbumRemoveTrack link the tracks, and
 * LMTrackRegroupAlbum files a track again after its fields change. A linked track holds one
 * reference to its album, so the album is disposed of when its last track and last outside holder
 * are gone. Sorting and attributes are worked out on demand and reset by adding or removing
 * tracks. Tracks not yet filed wait in a root album, which LMDatabaseRegroupAlbums empties.
 */
#include "mediacore/library/LMAlbum.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMIndexKeys.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMSort.h"
#include "mediacore/library/LMSortKey.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCompare.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMString.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kNamePool = 1;
constexpr int kArtistPool = 2;
constexpr int kURLPool = 13;
constexpr int kShowPool = 14;
constexpr uint32_t kMaxAlbums = 2147483646;

// Masks over the media kind. One matching bit is enough for most of them, but kExtrasOfMovie is
// compared for both bits: a kind of 0x10000 alone is not an extras item of a movie.
constexpr uint32_t kPodcastOrLumoraU = 0x200004;
constexpr uint32_t kExtrasOfMovie = 0x10002;
constexpr uint32_t kFilm = 0x402;
constexpr uint32_t kBooks = 0xC00000;
constexpr uint32_t kSortedBehind = 0x10090;
constexpr uint32_t kLoneTrackNamed = 0xC62;

const uint32_t kTrackOrderFields[] = {24, 11, 0};
const uint32_t kReleaseDateField[] = {34, 0};

// dispose clears the tag before it gives the memory back, so an album that has been disposed of no
// longer counts as usable.
bool isUsable(const LMAlbum* album) { return album && album->tag == kLMAlbumTag && LMDatabaseIsValid(album->database); }

LMStringPool* poolOf(LMDatabase* database, int index) { return &database->stringPools[index]; }
bool disposing(const LMDatabase* database) { return database->flags & kLMDatabaseDisposing; }

// The artist matching flags serve for album and show names too, so that names and artists are
// matched equally strictly.
uint32_t nameFlags(LMDatabase* database) { return LMArtistMatchingFlags(database->context); }

// While this holds, LMAlbumAddTrack and LMAlbumRemoveTrack leave the album's keys as they are, and
// LMTrackAlbumFieldsChanged does not regroup.
bool upkeepSuspended(LMDatabase* database) {
    return LMDatabaseIsBusy(database) || (database->albumUpkeepFlags & kLMDatabaseAlbumUpkeepSuspended);
}

// The database's revision only rises: with the context at 10 and the database at 12, the album
// gets 10 and the database stays at 12. Without a context the album gets 0.
void stamp(LMAlbum* album) {
    LMDatabase* database = album->database;
    int32_t revision = database->context ? database->context->libraryRevision : 0;
    album->revision = revision;
    if (revision > database->revision) database->revision = revision;
}

// Stays silent while the database is being disposed of. The array type makes the compiler insist
// on a code of exactly four characters.
void broadcast(LMAlbum* album, const char (&code)[5]) {
    if (disposing(album->database)) return;
    LMMessageBroadcast(&album->database->sender, LMFourCC(code), reinterpret_cast<uintptr_t>(album->database),
                       reinterpret_cast<uintptr_t>(album), 0);
}

uint32_t mediaKindOf(LMTrack* track) { return LMTrackGetMediaKind(track, 0); }
bool isFilm(LMTrack* track) { return (track->flags & kLMTrackLinked) && (mediaKindOf(track) & kFilm); }
uint32_t showNameOf(const LMTrack* track) { return track->showInfo->showName; }
uint32_t podcastURLOf(const LMTrack* track) { return track->extraInfo->podcastURL; }
// The album artist wins over the track's artist: keys 0 and 7 give 7, keys 5 and 7 give 5. The
// result is 0 when the track has neither.
uint32_t groupingKeyOf(const LMTrack* track) { return track->albumArtist ? track->albumArtist : track->artist; }

// The memory is zeroed, so fields not set here start at 0, among them sorted and
// attributesComputed. The one reference belongs to the caller. The album is not yet in the
// database's list, and the root never is. A persistentID of 0 asks for a new one.
LMAlbum* allocate(LMDatabase* database, uint32_t kind, uint64_t persistentID) {
    void* memory = LMFixedAllocatorAlloc(database->itemPools[kLMPoolAlbumEntries]);
    if (!memory) return nullptr;
    std::memset(memory, 0, sizeof(LMAlbum));
    auto* album = static_cast<LMAlbum*>(memory);
    album->tag = kLMAlbumTag;
    album->referenceCount = 1;
    album->objectID = LMNewObjectID();
    album->persistentID = persistentID ? persistentID : LMDatabaseNextPersistentID(database);
    album->database = database;
    album->kind = kind;
    stamp(album);
    return album;
}

// New albums go to the end. The searches below walk back from lastAlbum, so the most recently
// added match wins, while mergeCompilations walks from the front and gathers into the oldest.
void appendToList(LMAlbum* album) {
    LMDatabase* database = album->database;
    album->previous = database->lastAlbum;
    if (database->lastAlbum) database->lastAlbum->next = album;
    else database->firstAlbum = album;
    database->lastAlbum = album;
    ++database->albumCount;
}

// Lowers albumCount without checking for membership, so call it just for an album that
// appendToList has added.
void removeFromList(LMAlbum* album) {
    LMDatabase* database = album->database;
    if (album->previous) album->previous->next = album->next;
    else if (database->firstAlbum == album) database->firstAlbum = album->next;
    if (album->next) album->next->previous = album->previous;
    else if (database->lastAlbum == album) database->lastAlbum = album->previous;
    album->next = album->previous = nullptr;
    --database->albumCount;
}

// Every key given here is the caller's reference, which the album takes over.
OSStatus adoptAlbum(LMDatabase* database, uint32_t kind, uint32_t key1, uint32_t key2, uint32_t key3, bool compilation,
                    uint64_t persistentID, LMAlbum** out) {
    // Gives the keys back to the pools they came from, which depend on the kind. A show's key2 is
    // a season number and belongs to no pool, so it is not released. releaseKeys must follow the
    // same scheme.
    auto drop = [&] {
        LMIndexReleaseKey(database, kind == kLMAlbumKindShow ? kShowPool : kNamePool, key1);
        if (kind == kLMAlbumKindMusic) {
            LMIndexReleaseKey(database, kArtistPool, key2);
            LMIndexReleaseKey(database, kArtistPool, key3);
        } else if (kind != kLMAlbumKindShow) {
            LMIndexReleaseKey(database, kURLPool, key2);
        }
    };
    // The keys are handed over on failure too, so both early returns release them; a caller must
    // not do so again.
    if (database->albumCount >= kMaxAlbums) {
        drop();
        return kLMParamErr;
    }
    LMAlbum* album = allocate(database, kind, persistentID);
    if (!album) {
        drop();
        return kLMMemFullErr;
    }
    album->key1 = key1;
    album->key2 = key2;
    album->key3 = kind == kLMAlbumKindMusic ? key3 : 0;
    album->compilation = compilation;
    appendToList(album);
    // Sent once the keys are set and the album is in the list, so receivers find it complete.
    broadcast(album, "tdaa");
    *out = album;
    return kLMNoErr;
}

// Walks the tracks with a running key that takes the first non-zero key; a track that differs
// from a non-zero running key ends the walk with 0.
template <typename KeyOf>
uint32_t commonKey(const LMAlbum* album, KeyOf keyOf) {
    const LMTrack* track = album->firstTrack;
    if (!track) return 0;
    // Zeros at the front are skipped but later ones count as different: keys 0, 5, 5 give 5, while
    // 5, 0 gives 0.
    uint32_t running = keyOf(track);
    for (track = track->albumNext; track; track = track->albumNext) {
        if (running == 0) running = keyOf(track);
        else if (keyOf(track) != running) return 0;
    }
    return running;
}

// Takes the keys anew from the tracks. An empty album keeps its old keys, and the key2 of
// podcasts, LumoraU collections and shows stays as it was at creation. key1 follows whichever
// track is first in the list at this moment.
void refreshKeys(LMAlbum* album) {
    album->sortData = 0;
    album->mediaKindSummary = 0;
    LMTrack* first = album->firstTrack;
    if (!first) return;
    LMDatabase* database = album->database;
    switch (album->kind) {
    case kLMAlbumKindMusic:
        LMIndexMoveKey(database, kNamePool, &album->key1, first->albumName);
        // Artists count just when the tracks agree: grouping keys 3 and 8 set key2 to 0.
        // findByMusicRules can then reach the album through its compilation test, or for a track
        // that has no grouping artist.
        LMIndexMoveKey(database, kArtistPool, &album->key2, commonKey(album, groupingKeyOf));
        LMIndexMoveKey(database, kArtistPool, &album->key3, commonKey(album, [](const LMTrack* t) { return t->albumArtist; }));
        break;
    case kLMAlbumKindPodcast:
    case kLMAlbumKindLumoraU: LMIndexMoveKey(database, kNamePool, &album->key1, first->albumName); break;
    case kLMAlbumKindShow: LMIndexMoveKey(database, kShowPool, &album->key1, showNameOf(first)); break;
    default: break;
    }
}

// The pool of each key follows from the kind, as in adoptAlbum. The keys are zeroed afterwards so
// that a second call has no old key left to release.
void releaseKeys(LMAlbum* album) {
    LMDatabase* database = album->database;
    switch (album->kind) {
    case kLMAlbumKindMusic:
        LMIndexReleaseKey(database, kNamePool, album->key1);
        LMIndexReleaseKey(database, kArtistPool, album->key2);
        LMIndexReleaseKey(database, kArtistPool, album->key3);
        break;
    case kLMAlbumKindPodcast:
    case kLMAlbumKindLumoraU:
        LMIndexReleaseKey(database, kNamePool, album->key1);
        LMIndexReleaseKey(database, kURLPool, album->key2);
        break;
    case kLMAlbumKindShow: LMIndexReleaseKey(database, kShowPool, album->key1); break;
    default: break;
    }
    album->key1 = album->key2 = album->key3 = 0;
    // The name text is left alone when the whole database is being disposed of.
    if (album->namePool && album->nameText && !disposing(database)) (void)LMStringPoolRelease(album->namePool, album->nameText);
    album->namePool = nullptr;
    album->nameText = 0;
}

// Changes links only; trackCount and the reference count are left to the caller. LMAlbumSortTracks
// depends on this when it rebuilds the list with the same tracks.
void appendTrack(LMAlbum* album, LMTrack* track) {
    track->album = album;
    track->albumNext = nullptr;
    track->albumPrevious = album->lastTrack;
    if (album->lastTrack) album->lastTrack->albumNext = track;
    else album->firstTrack = track;
    album->lastTrack = track;
}

// Like appendTrack, changes links only. LMAlbumRemoveTrack adjusts the count and gives up the
// track's reference.
void unlinkTrack(LMAlbum* album, LMTrack* track) {
    if (track->albumPrevious) track->albumPrevious->albumNext = track->albumNext;
    else album->firstTrack = track->albumNext;
    if (track->albumNext) track->albumNext->albumPrevious = track->albumPrevious;
    else album->lastTrack = track->albumPrevious;
    track->album = nullptr;
    track->albumNext = track->albumPrevious = nullptr;
}

// Runs when the reference count reaches zero. The order matters: tracks are detached first,
// receivers are told while the album still has its keys, and the tag is cleared last, just before
// the memory goes back to its pool.
void dispose(LMAlbum* album) {
    LMDatabase* database = album->database;
    stamp(album);
    LMAlbumSortTracks(album);
    for (LMTrack* track = album->firstTrack; track;) {
        // Read before the links are cleared, or the walk would stop at the first track.
        LMTrack* next = track->albumNext;
        track->album = nullptr;
        track->albumNext = track->albumPrevious = nullptr;
        track = next;
    }
    album->firstTrack = album->lastTrack = nullptr;
    // The root is in no list and is not broadcast. Clearing the database's pointer to it lets
    // LMDatabaseCopyAlbumIndex make a new one.
    if (album->kind == kLMAlbumKindRoot) {
        if (database->albumRoot == album) database->albumRoot = nullptr;
    } else {
        broadcast(album, "tdra");
        removeFromList(album);
    }
    releaseKeys(album);
    album->tag = 0;
    LMFixedAllocatorFree(database->itemPools[kLMPoolAlbumEntries], album);
}

int sortByTrackOrder(const void* a, const void* b, void*) {
    return LMTrackCompareByFields(static_cast<LMTrack*>(const_cast<void*>(a)), static_cast<LMTrack*>(const_cast<void*>(b)),
                                  kTrackOrderFields, 0);
}
// The negated comparison puts the latest release date first, for podcasts.
int sortNewestFirst(const void* a, const void* b, void*) {
    return -LMTrackCompareByFields(static_cast<LMTrack*>(const_cast<void*>(a)), static_cast<LMTrack*>(const_cast<void*>(b)),
                                   kReleaseDateField, 0);
}

// The results are kept until a track is added or removed. The compilation state comes from the
// first track in sorted order, which is why the album is sorted before it is read.
void computeAttributes(LMAlbum* album) {
    if (album->attributesComputed) return;
    LMIndexWork work;
    LMAlbumSortTracks(album);
    LMTrack* first = album->firstTrack;
    album->compilationAttribute = first && (first->flags & kLMTrackCompilation);
    // A compilation is assumed to have one artist until a track disagrees: grouping keys 4, 4, 4
    // keep the 1, while 4, 4, 9 clear it and make the album one of various artists.
    album->oneArtistAttribute = album->compilationAttribute && first;
    if (album->oneArtistAttribute)
        for (LMTrack* t = first->albumNext; t; t = t->albumNext)
            if (groupingKeyOf(t) != groupingKeyOf(first)) album->oneArtistAttribute = 0;
    album->singleAttribute = album->trackCount == 1;
    album->attributesComputed = 1;
}

bool storeIDsContain(LMTrack* track, uint64_t id) {
    pf::Value ids = LMTrackCopyStoreIDs(track);
    if (!ids.isArray()) return false;
    for (int64_t i = 0, n = LMPFArrayGetCount(ids); i < n; ++i)
        if (uint64_t(LMPFArrayGetValueAtIndex(ids, i).intValue()) == id) return true;
    return false;
}

uint64_t storeSongIDOf(LMTrack* track) { return LMTrackLocationGetStoreSongID(track->locations); }

// A film's album found through an extras item of the movie that lists the film's store ID.
LMAlbum* albumOfFilmExtras(LMDatabase* database, LMTrack* film) {
    // An ID of 0 means the film has none, so there is nothing to look for.
    const uint64_t id = storeSongIDOf(film);
    if (!id) return nullptr;
    for (LMAlbum* album = database->lastAlbum; album; album = album->previous) {
        if (album->kind != kLMAlbumKindMusic) continue;
        // The candidate is a lone track in some other album, or the second track in the film's own
        // two-track album. The latter lets a film that is already paired find its present album
        // again. Albums with more tracks are passed over.
        LMTrack* other = nullptr;
        if (album->trackCount == 1 && album->firstTrack != film) other = album->firstTrack;
        else if (album == film->album && album->trackCount == 2)
            other = album->firstTrack == film ? album->firstTrack->albumNext : album->firstTrack;
        if (!other || (mediaKindOf(other) & kExtrasOfMovie) != kExtrasOfMovie) continue;
        if (storeIDsContain(other, id)) return album;
    }
    return nullptr;
}

// An extras item of a movie joins the album of the movie one of its store IDs names.
LMAlbum* albumOfMovie(LMDatabase* database, LMTrack* extras) {
    pf::Value ids = LMTrackCopyStoreIDs(extras);
    if (!ids.isArray()) return nullptr;
    for (int64_t i = 0, n = LMPFArrayGetCount(ids); i < n; ++i) {
        const uint64_t id = uint64_t(LMPFArrayGetValueAtIndex(ids, i).intValue());
        if (!id) continue;
        for (LMTrackLocation* l = LMDatabaseFindLocationByStoreSongID(database, id, 0, 100, 0, 0); l;
             l = LMTrackLocationFindNextByStoreSongID(l, 0, 100, 0, 0)) {
            LMTrack* movie = l->track;
            // Keeps tracks with the movie bit but without the extras bit: kind 0x2 passes, kind
            // 0x10002 does not. The extras item itself is skipped, as it may carry the same store
            // ID.
            if (!movie || movie == extras || (mediaKindOf(movie) & 0x10002) != 0x2) continue;
            LMAlbum* album = movie->album;
            // A movie in the root has not been filed, so it has no album to offer.
            if (!album || album->kind == kLMAlbumKindRoot) continue;
            // One extras item per movie album: if another is there already, the search goes on
            // with the next location or ID. The item being filed does not count, so it can return
            // to the album it is in.
            bool otherExtras = false;
            for (LMTrack* t = album->firstTrack; t && !otherExtras; t = t->albumNext)
                otherExtras = t != extras && (mediaKindOf(t) & 0x10000);
            if (!otherExtras) return album;
        }
    }
    return nullptr;
}

// A new album of the track's own keys, taken into the database's pools.
OSStatus createFor(LMDatabase* database, LMTrack* track, uint32_t kind, bool withGroupingArtist, LMAlbum** out) {
    // The track may live in another database, whose keys mean nothing in this one, so each text is
    // imported. The new references pass straight to adoptAlbum.
    LMDatabase* from = track->database;
    const bool compilation = track->flags & kLMTrackCompilation;
    if (kind == kLMAlbumKindShow) {
        uint32_t show = LMIndexImportKey(database, kShowPool, from, kShowPool, showNameOf(track));
        // The season goes into key2 as a plain number, without a pool.
        return adoptAlbum(database, kind, show, track->showInfo->seasonNumber, 0, false, 0, out);
    }
    uint32_t name = LMIndexImportKey(database, kNamePool, from, kNamePool, track->albumName);
    if (kind != kLMAlbumKindMusic) {
        uint32_t url = LMIndexImportKey(database, kURLPool, from, kURLPool, podcastURLOf(track));
        return adoptAlbum(database, kind, name, url, 0, false, 0, out);
    }
    // Without the grouping artist the album starts with key2 at 0; refreshKeys sets it from the
    // tracks once one is added and upkeep is not suspended.
    uint32_t grouping = withGroupingArtist ? LMIndexImportKey(database, kArtistPool, from, kArtistPool, groupingKeyOf(track)) : 0;
    uint32_t albumArtist = LMIndexImportKey(database, kArtistPool, from, kArtistPool, track->albumArtist);
    return adoptAlbum(database, kind, name, grouping, albumArtist, compilation, 0, out);
}

// A track with a podcast URL is matched by URL alone, whatever its album name. A track without one
// is matched by name, among albums that have no URL either, so the two groups never mix. Both
// comparisons ignore case.
LMAlbum* findCollection(LMDatabase* database, LMTrack* track, uint32_t kind) {
    LMDatabase* from = track->database;
    const uint32_t url = podcastURLOf(track);
    for (LMAlbum* album = database->lastAlbum; album; album = album->previous) {
        if (album->kind != kind) continue;
        if (url) {
            if (!album->key2) continue;
            LMIndexKeyText x(database, kURLPool, album->key2);
            LMIndexKeyText y(from, kURLPool, url);
            if (LMTextCompare(x.bytes(), x.byteLength(), y.bytes(), y.byteLength(), kLMCompareFlagCaseInsensitive) == 0)
                return album;
        } else if (!album->key2) {
            LMIndexKeyText x(database, kNamePool, album->key1);
            LMIndexKeyText y(from, kNamePool, track->albumName);
            if (LMUniEqual(x.characters(), x.count(), y.characters(), y.count(), kLMCompareFlagCaseInsensitive)) return album;
        }
    }
    return nullptr;
}

LMAlbum* findShow(LMDatabase* database, LMTrack* track) {
    const uint32_t flags = nameFlags(database);
    for (LMAlbum* album = database->lastAlbum; album; album = album->previous)
        if (album->kind == kLMAlbumKindShow &&
            LMIndexKeysMatch(database, kShowPool, album->key1, track->database, kShowPool, showNameOf(track), flags))
            return album;
    return nullptr;
}

// Finds a music album for the track, or null. The album name is tested first, then compilations by
// album artist, then the grouping artist. Keys are matched by their texts, since the track may
// belong to another database.
LMAlbum* findByMusicRules(LMDatabase* database, LMTrack* track) {
    LMDatabase* from = track->database;
    const uint32_t flags = nameFlags(database);
    const uint32_t kind = mediaKindOf(track);
    const bool named = track->albumName != 0;
    const bool film = isFilm(track);
    const bool compilation = track->flags & kLMTrackCompilation;
    const bool podcastOrU = kind & kPodcastOrLumoraU;
    const bool sharedPodcast = (kind & 0x4) && track->locations && track->locations->kind == LMFourCC("SHRD");
    int byAlbumArtist = 0;
    const uint32_t grouping = LMTrackGetGroupingArtistKey(track, &byAlbumArtist, nullptr);
    // A film without an album name matches nothing here; musicRules may still pair it with its
    // extras.
    if (!named && film) return nullptr;
    for (LMAlbum* album = database->lastAlbum; album; album = album->previous) {
        if (album->kind != kLMAlbumKindMusic) continue;
        if (named) {
            // A named track needs an album of the same name. An unnamed one takes only unnamed
            // albums, and none that starts with a film.
            if (!album->key1 || !LMIndexKeysMatch(database, kNamePool, album->key1, from, kNamePool, track->albumName, flags))
                continue;
        } else if (album->key1 || (album->firstTrack && isFilm(album->firstTrack))) {
            continue;
        }
        bool mismatch = false;
        // Two compilations belong together when neither has an album artist or both have the same
        // one. Otherwise the mismatch is remembered, and it rules the album out below if the track
        // is grouped by album artist.
        if (compilation && album->compilation) {
            if (!track->albumArtist) {
                if (!album->key3) return album;
            } else if (album->key3 &&
                       LMIndexKeysMatch(database, kArtistPool, album->key3, from, kArtistPool, track->albumArtist, flags)) {
                return album;
            } else {
                mismatch = true;
            }
        }
        // A track with no grouping artist joins an album that has none either, provided both or
        // neither are compilations.
        if (!grouping) {
            if (!album->key2 && bool(album->compilation) == compilation) return album;
            continue;
        }
        if (!album->key2) continue;
        // An album artist outweighs the compilation flag: an ordinary track with album artist A
        // can join a compilation whose key2 is A. A track grouped by its own artist needs the same
        // compilation state as the album.
        if (byAlbumArtist ? mismatch : bool(album->compilation) != compilation) continue;
        // A named podcast or LumoraU track is never matched by artist.
        if (named && podcastOrU) continue;
        if (!film && LMIndexKeysMatch(database, kArtistPool, album->key2, from, kArtistPool, grouping, flags)) return album;
        // Reached by unnamed podcasts alone, since named ones were passed over above. A shared one
        // takes this album even when the artist differs.
        if (sharedPodcast) return album;
    }
    return nullptr;
}

OSStatus musicRules(LMDatabase* database, LMTrack* track, LMAlbum** out) {
    LMAlbum* album = findByMusicRules(database, track);
    if (!album && isFilm(track) && storeSongIDOf(track)) album = albumOfFilmExtras(database, track);
    if (album) {
        // An album that was found needs a reference for the caller; one from createFor already
        // carries it.
        LMAlbumRetain(album);
        *out = album;
        return kLMNoErr;
    }
    OSStatus status = createFor(database, track, kLMAlbumKindMusic, true, out);
    // The new album inherits the display bytes of the track's present album if the database keeps
    // them. When the flag to drop them is set as well, the comparison fails and nothing is copied.
    if (status == kLMNoErr && (database->flags & (kLMDatabaseKeepsDisplayBytes | kLMDatabaseDropsDisplayBytes)) ==
                                  kLMDatabaseKeepsDisplayBytes && isUsable(track->album))
        std::memcpy((*out)->displayBytes, track->album->displayBytes, sizeof (*out)->displayBytes);
    return status;
}

// Compares key numbers, not texts, so both albums must be of one database and one kind;
// LMTrackRegroupAlbum checks that first. A root is never equal to anything, itself included.
bool sameKeys(const LMAlbum* a, const LMAlbum* b) {
    switch (a->kind) {
    case kLMAlbumKindMusic:
        return a->key1 == b->key1 && a->key2 == b->key2 && a->key3 == b->key3 && a->compilation == b->compilation;
    case kLMAlbumKindPodcast:
    case kLMAlbumKindLumoraU: return a->key1 == b->key1 && a->key2 == b->key2 && a->key3 == b->key3;
    case kLMAlbumKindShow: return a->key1 == b->key1 && a->key2 == b->key2;
    default: return false;
    }
}

// Gathers the compilation albums that share a name and an album artist into the first of them.
void mergeCompilations(LMAlbum* album) {
    LMDatabase* database = album->database;
    const uint32_t flags = nameFlags(database);
    LMAlbum* target = nullptr;
    for (LMAlbum* other = database->firstAlbum; other; other = other->next) {
        if (other->kind != kLMAlbumKindMusic || !other->compilation || !other->key1 ||
            !LMIndexKeysMatch(database, kNamePool, other->key1, database, kNamePool, album->key1, flags))
            continue;
        // The first match becomes the target and may be the given album itself. Its key3 then
        // decides which later album is joined to it.
        if (!target) {
            target = other;
            continue;
        }
        if (other->key3 != target->key3) continue;
        // The extra reference keeps the album alive when its last track leaves. Each successful
        // add moves the first track away, so the loop ends when the album is empty or an add
        // fails.
        LMAlbumRetain(other);
        while (other->firstTrack && LMAlbumAddTrack(other->firstTrack, target) == kLMNoErr) {}
        LMAlbumRelease(other);
        // Stops after one merge: the release may have freed the album, and its next pointer with
        // it.
        return;
    }
}

bool textEmpty(const UniChar* ustr) { return ustr[0] == 0; }

// A missing track or a failed read gives an empty text, so callers may pass a null next track
// unchecked.
void effectiveSortText(LMTrack* track, LMTrackSortSlot slot, UniChar* ustr) {
    if (!track || LMTrackGetEffectiveSortText(track, slot, ustr) != kLMNoErr) ustr[0] = 0;
}

// Reduces a result to -1, 0 or 1, so that LMAlbumCompare can negate it without overflow.
int sign(int value) { return (value > 0) - (value < 0); }

template <typename T>
int order(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareAlbumField(LMAlbum* a, LMAlbum* b, uint32_t field, uint32_t options) {
    AppContext* context = a->database->context;
    switch (field) {
    case 3: {
        auto nameOf = [options](LMAlbum* album, UniChar* ustr) {
            LMTrack* first = LMAlbumGetFirstTrack(album);
            // With the option set, an album of a single book track is ordered by the name of that
            // track.
            if ((options & kLMAlbumCompareBookTrackName) && album->trackCount == 1 && first && (mediaKindOf(first) & kBooks))
                effectiveSortText(first, LMTrackSortSlot::name, ustr);
            else
                (void)LMAlbumGetNameText(album, kLMAlbumNameFromTracks, ustr);
        };
        UStr255 x, y;
        nameOf(a, x);
        nameOf(b, y);
        // A UStr255 holds its length in element 0 and its text from element 1.
        return LMTrackCompareStrings(context, x + 1, x[0], y + 1, y[0]);
    }
    case 4:
    case 147: {
        // Albums of various artists come after all others and are equal among themselves, which
        // leaves the next field to decide. The artists of their first tracks would say little.
        const bool x = LMAlbumIsVariousArtists(a), y = LMAlbumIsVariousArtists(b);
        if (x || y) return order(x, y);
        return LMTrackCompareByField(context, LMAlbumGetFirstTrack(a), LMAlbumGetFirstTrack(b), field, 0);
    }
    case 27:
    case 30: return order(a->objectID, b->objectID);
    default: return LMTrackCompareByField(context, LMAlbumGetFirstTrack(a), LMAlbumGetFirstTrack(b), field, 0);
    }
}

}  // namespace

bool LMAlbumIsValid(const LMAlbum* album) { return isUsable(album); }

// Returns the root with a reference that the caller must release. The database's own pointer holds
// none, so a root without tracks disappears when its last caller lets go and is made again on the
// next call.
LMAlbum* LMDatabaseCopyAlbumIndex(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return nullptr;
    if (LMAlbum* root = database->albumRoot) {
        LMAlbumRetain(root);
        return root;
    }
    database->albumRoot = allocate(database, kLMAlbumKindRoot, 0);
    return database->albumRoot;
}

OSStatus LMAlbumCreate(LMDatabase* database, uint32_t nameKey, uint32_t groupingArtistKey, uint32_t albumArtistKey,
                       bool compilation, uint64_t persistentID, uint8_t valueByte, const uint32_t words[2],
                       LMAlbum** album) {
    if (album) *album = nullptr;
    if (!LMDatabaseIsValid(database) || !album) return kLMParamErr;
    // adoptAlbum takes over one reference per key and releases it on failure. Retaining here
    // leaves the caller's own references untouched either way.
    LMIndexRetainKey(database, kNamePool, nameKey);
    LMIndexRetainKey(database, kArtistPool, groupingArtistKey);
    LMIndexRetainKey(database, kArtistPool, albumArtistKey);
    OSStatus status = adoptAlbum(database, kLMAlbumKindMusic, nameKey, groupingArtistKey, albumArtistKey, compilation,
                                 persistentID, album);
    if (status != kLMNoErr) return status;
    (*album)->valueByte = valueByte;
    if (words) std::memcpy((*album)->words, words, sizeof (*album)->words);
    return kLMNoErr;
}

OSStatus LMAlbumCreateShow(LMDatabase* database, uint32_t showNameKey, uint32_t season, uint64_t persistentID,
                           LMAlbum** album) {
    if (album) *album = nullptr;
    if (!LMDatabaseIsValid(database) || !album) return kLMParamErr;
    // Just the show name is retained, because the season is a plain number.
    LMIndexRetainKey(database, kShowPool, showNameKey);
    return adoptAlbum(database, kLMAlbumKindShow, showNameKey, season, 0, false, persistentID, album);
}

void LMAlbumRetain(LMAlbum* album) {
    if (isUsable(album)) ++album->referenceCount;
}

void LMAlbumRelease(LMAlbum* album) {
    if (!isUsable(album)) return;
    if (--album->referenceCount <= 0) dispose(album);
}

// Moves the track into the album, out of its present one if need be. Both must be of the same
// database, since keys are valid only within one. Adding a track to the album it is already in
// changes nothing.
OSStatus LMAlbumAddTrack(LMTrack* track, LMAlbum* album) {
    if (!LMTrackIsValid(track) || !isUsable(album) || track->database != album->database) return kLMParamErr;
    if (track->album == album) return kLMNoErr;
    // This gives up the old album's reference and may dispose of that album, so a caller that
    // still needs it must hold its own, as mergeCompilations and LMTrackRegroupAlbum do.
    if (track->album) (void)LMAlbumRemoveTrack(track);
    appendTrack(album, track);
    ++album->trackCount;
    // The track's own reference, which LMAlbumRemoveTrack gives back.
    ++album->referenceCount;
    album->sorted = 0;
    album->attributesComputed = 0;
    album->cacheByte = 0;
    stamp(album);
    if (!upkeepSuspended(album->database)) {
        refreshKeys(album);
        if (album->kind != kLMAlbumKindRoot) broadcast(album, "tdma");
    }
    return kLMNoErr;
}

OSStatus LMAlbumRemoveTrack(LMTrack* track) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    LMAlbum* album = track->album;
    if (!album) return kLMNoErr;
    // The album is not usable, so its list cannot be repaired; the track merely forgets it.
    if (!isUsable(album)) {
        track->album = nullptr;
        return kLMParamErr;
    }
    unlinkTrack(album, track);
    --album->trackCount;
    album->sorted = 0;
    album->cacheByte = 0;
    // An emptied album keeps its keys, which lets LMTrackRegroupAlbum compare them with those of a
    // new album.
    if (album->trackCount > 0) {
        album->attributesComputed = 0;
        if (!upkeepSuspended(album->database)) refreshKeys(album);
    }
    stamp(album);
    if (album->kind != kLMAlbumKindRoot) broadcast(album, "tdma");
    // May dispose of the album, so it comes last and the album must not be touched afterwards.
    LMAlbumRelease(album);
    return kLMNoErr;
}

// Puts the tracks in order once and remembers it in the sorted flag. The root is left in the order
// of arrival. With fewer than two tracks just the flag is set.
void LMAlbumSortTracks(LMAlbum* album) {
    if (!isUsable(album) || album->kind == kLMAlbumKindRoot || album->sorted) return;
    LMIndexWork work;
    if (album->trackCount >= 2) {
        std::vector<void*> tracks;
        tracks.reserve(album->trackCount);
        bool behind = false, ahead = false;
        for (LMTrack* t = album->firstTrack; t; t = t->albumNext) {
            tracks.push_back(t);
            (mediaKindOf(t) & kSortedBehind ? behind : ahead) = true;
        }
        LMSortPointers(tracks.data(), tracks.size(),
                       album->kind == kLMAlbumKindPodcast ? sortNewestFirst : sortByTrackOrder, nullptr);
        // The field order puts extras first; they belong behind the album's own tracks.
        size_t start = 0;
        // Counts the leading tracks that belong at the end, and the loop below rotates by that
        // number. With X1 X2 T1 T2 T3, start is 2 and the new order is T1 T2 T3 X1 X2. If one
        // group is missing, nothing needs to be rotated.
        if (behind && ahead)
            while (start < tracks.size() && (mediaKindOf(static_cast<LMTrack*>(tracks[start])) & kSortedBehind)) ++start;
        // appendTrack links behind lastTrack, so the list must be empty before it is rebuilt.
        album->firstTrack = album->lastTrack = nullptr;
        for (size_t i = 0; i < tracks.size(); ++i) {
            auto* track = static_cast<LMTrack*>(tracks[(start + i) % tracks.size()]);
            appendTrack(album, track);
        }
    }
    album->sorted = 1;
}

LMTrack* LMAlbumGetFirstTrack(LMAlbum* album) {
    if (!isUsable(album)) return nullptr;
    LMAlbumSortTracks(album);
    return album->firstTrack;
}

// Follows sorted order only if LMAlbumGetFirstTrack was called after the last change to the album.
LMTrack* LMAlbumTrackGetNext(const LMTrack* track) { return track ? track->albumNext : nullptr; }

// Writes the name and returns where it came from: 0 for the album's own name, or for an empty text
// when no fallback was asked for, 2 for the name of its only track, and 6 for the text for unknown
// names.
int LMAlbumGetNameText(LMAlbum* album, uint32_t options, UniChar* ustr) {
    if (!ustr) return 0;
    ustr[0] = 0;
    if (!isUsable(album) || album->kind == kLMAlbumKindRoot) return 0;
    LMAlbumSortTracks(album);
    LMTrack* first = album->firstTrack;
    if (options & kLMAlbumNameFromTracks) {
        if (album->kind == kLMAlbumKindShow) {
            effectiveSortText(first, LMTrackSortSlot::showName, ustr);
        } else {
            effectiveSortText(first, LMTrackSortSlot::album, ustr);
            // In collections other than music the second track is tried when the first has no
            // album text.
            if (textEmpty(ustr) && album->kind != kLMAlbumKindMusic && first)
                effectiveSortText(first->albumNext, LMTrackSortSlot::album, ustr);
        }
    } else {
        const int pool = album->kind == kLMAlbumKindShow ? kShowPool : kNamePool;
        if (LMStringPoolGetUStr(poolOf(album->database, pool), album->key1, ustr) != kLMNoErr) ustr[0] = 0;
    }
    if (!textEmpty(ustr) || !(options & kLMAlbumNameFallback)) return 0;
    if (album->trackCount == 1 && first && (mediaKindOf(first) & kLoneTrackNamed) &&
        LMTrackGetName(first, ustr) == kLMNoErr && !textEmpty(ustr))
        return 2;
    LMUStrSetUnknown(ustr);
    return 6;
}

// Reports success even when the text stays empty; an error means a null buffer or an unusable
// album.
OSStatus LMAlbumGetName(UniChar* ustr, LMAlbum* album, uint32_t options) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!isUsable(album)) return kLMParamErr;
    (void)LMAlbumGetNameText(album, options, ustr);
    return kLMNoErr;
}

bool LMAlbumIsVariousArtists(LMAlbum* album) {
    if (!isUsable(album)) return false;
    computeAttributes(album);
    return album->compilationAttribute && !album->oneArtistAttribute;
}

// On success the caller owns a reference to the album, whether found or new, and must release it.
// The track is not added. The tests run from the most specific media kind to the general music
// rules, so a kind with several bits goes to the first branch that fits.
OSStatus LMAlbumFindOrCreate(LMDatabase* database, LMTrack* track, bool musicRulesOnly, LMAlbum** out) {
    if (out) *out = nullptr;
    if (!LMDatabaseIsValid(database) || !LMTrackIsValid(track) || !out) return kLMParamErr;
    LMIndexWork work;
    if (musicRulesOnly) return musicRules(database, track, out);
    const uint32_t kind = mediaKindOf(track);
    LMAlbum* found = nullptr;
    if (kind & kPodcastOrLumoraU) {
        // The podcast bit takes precedence: kind 0x200004 goes to a podcast, 0x200000 to a LumoraU
        // collection.
        const bool lumoraU = ((kind & 0x200000) || (track->flags & kLMTrackLumoraU)) && !(kind & 0x4);
        const uint32_t albumKind = lumoraU ? kLMAlbumKindLumoraU : kLMAlbumKindPodcast;
        found = findCollection(database, track, albumKind);
        if (!found) return createFor(database, track, albumKind, false, out);
    } else if ((kind & 0x40) && showNameOf(track)) {
        found = findShow(database, track);
        if (!found) return createFor(database, track, kLMAlbumKindShow, false, out);
    } else if (kind & kBooks) {
        return createFor(database, track, kLMAlbumKindMusic, true, out);
    } else if ((kind & kExtrasOfMovie) == kExtrasOfMovie) {
        found = albumOfMovie(database, track);
        if (!found) return createFor(database, track, kLMAlbumKindMusic, false, out);
    } else {
        return musicRules(database, track, out);
    }
    LMAlbumRetain(found);
    *out = found;
    return kLMNoErr;
}

// Files the track again after its fields changed. The old album is retained throughout, so it can
// still be compared, or take the track back, after the track has left it.
OSStatus LMTrackRegroupAlbum(LMTrack* track) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    LMDatabase* database = track->database;
    if (database->options & kLMDatabaseOptionNoRefile) return kLMNoErr;
    LMIndexWork work;
    LMAlbum* old = isUsable(track->album) ? track->album : nullptr;
    if (old) LMAlbumRetain(old);
    bool parked = false;
    // A compilation's track is first parked in the root. The old album's keys then come from its
    // remaining tracks, so the track is matched against those and not against itself.
    if (old && old->kind == kLMAlbumKindMusic && old->compilation) {
        if (LMAlbum* root = LMDatabaseCopyAlbumIndex(database)) {
            parked = LMAlbumAddTrack(track, root) == kLMNoErr;
            // The parked track now keeps the root alive; if filing fails, it stays there.
            LMAlbumRelease(root);
        }
        if (old->key1) mergeCompilations(old);
    }
    LMAlbum* found = nullptr;
    OSStatus status = LMAlbumFindOrCreate(database, track, false, &found);
    if (status == kLMNoErr && found == old) {
        if (parked) status = LMAlbumAddTrack(track, old);
    } else if (status == kLMNoErr) {
        // Checks whether the old album holds no track but this one: a count of 0 if the track is
        // parked, else 1.
        const bool oldEmpty = !old || old->trackCount == (parked ? 0u : 1u);
        // If the new album is empty and has the same keys as the old one, the old one is kept, and
        // with it its persistent ID. The new album then goes away when its only reference is
        // released below.
        const bool sameAsOld = old && oldEmpty && found->trackCount == 0 && found->database == old->database &&
                               found->kind == old->kind && sameKeys(found, old);
        if (!sameAsOld) status = LMAlbumAddTrack(track, found);
        else if (parked) status = LMAlbumAddTrack(track, old);
    }
    LMAlbumRelease(found);
    LMAlbumRelease(old);
    return status;
}

// Brings the album up to date after a track's fields changed. It does nothing while index work is
// underway.
void LMTrackAlbumFieldsChanged(LMTrack* track, const LMBitSet256* changes) {
    if (!LMTrackIsValid(track) || !changes || !isUsable(track->album) || LMIndexWork::underway()) return;
    LMDatabase* database = track->database;
    if (LMBitSet256Intersects(changes, LMAlbumGroupingFieldSet()) && !upkeepSuspended(database)) {
        track->album->sortData = 0;
        (void)LMTrackRegroupAlbum(track);
    }
    // Read again, since regrouping may have moved the track to another album.
    LMAlbum* album = track->album;
    if (!isUsable(album)) return;
    // These two fields decide the track order. A change to them does not clear the sorted flag by
    // itself, and LMAlbumSortTracks would return at once without this reset.
    if (LMBitSet256Contains(changes, 24) || LMBitSet256Contains(changes, 11)) {
        album->sorted = 0;
        LMAlbumSortTracks(album);
    }
    static const uint32_t kSortTexts[] = {2, 78, 3, 79, 4, 80, 71, 81, 62, 83, 0};
    if (LMBitSet256ContainsAnyOf(changes, kSortTexts)) {
        album->sortData = 0;
        // key1 is taken from the first track, so a change there calls for new keys.
        if (album->firstTrack == track) refreshKeys(album);
    }
}

// Files the tracks waiting in the root album. It does nothing without a root or when regrouping is
// turned off for the database.
void LMDatabaseRegroupAlbums(LMDatabase* database) {
    if (!LMDatabaseIsValid(database) || (database->flags & kLMDatabaseAlbumRegroupOff) || !database->albumRoot) return;
    LMIndexWork work;
    LMAlbum* root = database->albumRoot;
    // Tracks leaving the root release it, and the last one would otherwise dispose of it during
    // the walk.
    LMAlbumRetain(root);
    for (LMAlbum* album = database->firstAlbum; album; album = album->next) album->regroupMark = 0;
    database->flags |= kLMDatabaseRegrouping;
    for (LMTrack* track = root->firstTrack; track;) {
        // Read first, because adding the track to an album rewrites its links.
        LMTrack* next = track->albumNext;
        LMAlbum* album = nullptr;
        // A track whose album cannot be made stays in the root.
        if (LMAlbumFindOrCreate(database, track, false, &album) == kLMNoErr) {
            if (LMAlbumAddTrack(track, album) == kLMNoErr) album->regroupMark = 1;
            // The track now holds the album. If the add failed, a newly made album is disposed of
            // here.
            LMAlbumRelease(album);
        }
        track = next;
    }
    database->flags &= ~kLMDatabaseRegrouping;
    // A pass at the end gives each album that gained tracks fresh keys and a broadcast, which also
    // covers adds made while upkeep was suspended.
    for (LMAlbum* album = database->firstAlbum; album; album = album->next) {
        if (!album->regroupMark) continue;
        album->regroupMark = 0;
        refreshKeys(album);
        broadcast(album, "tdma");
    }
    LMAlbumRelease(root);
}

int LMAlbumCompare(LMAlbum* a, LMAlbum* b, uint32_t key, uint32_t options) {
    // Usable albums come before unusable ones, and two unusable ones are equal.
    if (!isUsable(a) || !isUsable(b)) return isUsable(b) - isUsable(a);
    if (key == 10000 || a == b) return 0;
    LMIndexWork work;
    if (const uint32_t* fields = LMSortKeyGetFieldList(key)) {
        for (int i = 0; fields[i]; ++i) {
            int result = sign(compareAlbumField(a, b, fields[i], options));
            // The reversals add up: with both the general and the first-field option set, a first
            // result of -1 becomes 1 and then -1 again, so that field keeps its normal order.
            if (options & kLMAlbumCompareReversed) result = -result;
            if (i == 0 && (options & kLMAlbumCompareFirstReversed)) result = -result;
            if (i == 1 && (options & kLMAlbumCompareSecondReversed)) result = -result;
            if (result) return result;
        }
    }
    // Albums equal in every field are ordered by object ID. No option reverses this, and it keeps
    // distinct albums from comparing as equal.
    return order(a->objectID, b->objectID);
}

// Missing tracks go last. Tracks of one album follow the order LMAlbumSortTracks sorts by, newest
// first for podcasts, but without moving extras to the end.
int LMTrackCompareByAlbum(LMTrack* a, LMTrack* b, uint32_t key, uint32_t options) {
    if (!a || !b) return (a == nullptr) - (b == nullptr);
    if (a->album != b->album) return LMAlbumCompare(a->album, b->album, key, options);
    if (a->album && a->album->kind == kLMAlbumKindPodcast) return sortNewestFirst(a, b, nullptr);
    return sortByTrackOrder(a, b, nullptr);
}

// Group entries and entries without a valid playlist or track count as having no track, so they
// sort to the end.
int LMEntryCompareByAlbum(LMPlaylistEntry* a, LMPlaylistEntry* b, uint32_t key, uint32_t options) {
    auto trackOf = [](LMPlaylistEntry* entry) -> LMTrack* {
        if (!entry || !LMPlaylistIsValid(entry->playlist) || (entry->flags & kLMEntryGroup)) return nullptr;
        return LMTrackIsValid(entry->track) ? entry->track : nullptr;
    };
    return LMTrackCompareByAlbum(trackOf(a), trackOf(b), key, options);
}

// A change to one of these fields makes LMTrackAlbumFieldsChanged regroup the track. The static
// cache lets later calls share one set, so callers must not free it.
const LMBitSet256* LMAlbumGroupingFieldSet() {
    static LMBitSet256Cache cache;
    static const uint32_t ids[] = {71, 81, 4, 80, 31, 60, 62, 63, 0};
    return LMBitSet256InitOnce(&cache, ids, nullptr);
}

// The grouping set with field 7 added, built from the set above so that the two stay in step.
const LMBitSet256* LMAlbumGroupingFieldSetWithYear() {
    static LMBitSet256Cache cache;
    static const uint32_t year[] = {7, 0};
    return LMBitSet256InitOnceFrom(&cache, LMAlbumGroupingFieldSet(), year);
}

// The union of the fields in kTrackOrderFields and kReleaseDateField; a change to those lists must
// be made here too.
const LMBitSet256* LMAlbumTrackOrderFieldSet() {
    static LMBitSet256Cache cache;
    static const uint32_t ids[] = {24, 11, 34, 0};
    return LMBitSet256InitOnce(&cache, ids, nullptr);
}
