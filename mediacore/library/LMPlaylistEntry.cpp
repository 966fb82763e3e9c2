/*
 * Keeps a playlist's entries as a tree of groups and track entries under a root, with a second
 * tree, temp, for entries in the middle of a bulk move. Adding, copying, moving and removing all
 * run through link and unlink, which keep sibling pointers, ancestor counts, the ID index and the
 * cached totals and sort state in step. A track entry also sits in its track's own list of
 * entries, so a removal unlinks it from the tree and then detaches it from the track. Changes are
 * broadcast, and some calls check validity again afterwards, since listeners may have altered the
 * playlist.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistInternal.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMPlaylistPresentation.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCopy.h"
#include "mediacore/library/LMTrackMatch.h"
#include "mediacore/runtime/LMFixedAllocator.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Answers null for a track entry as well as for null, so it serves as test and cast in one.
LMPlaylistGroup* asGroup(LMPlaylistEntry* entry) {
    return entry && (entry->flags & kLMEntryGroup) ? static_cast<LMPlaylistGroup*>(entry) : nullptr;
}

// Counts tracks and groups at any depth but not the root itself: two tracks beside a group that
// holds one track give 3 + 1 = 4.
int32_t rootLength(const LMPlaylist* playlist) {
    return playlist->root ? playlist->root->trackCount + playlist->root->groupCount : 0;
}

// Makes a record that is in no group and no track's list yet; the caller does both. The zero fill
// leaves filterState at 0, which LMPlaylistEntryPassesFilter reads as untested. A persistentID of
// 0 makes the database supply one.
LMPlaylistEntry* newEntry(LMPlaylist* playlist, bool group, uint64_t persistentID) {
    void* memory;
    if (group) {
        memory = LMFixedAllocatorAlloc(playlist->groupEntries);
    } else {
        (void)LMFixedAllocatorSetBlockCount(playlist->trackEntries, LMPlaylistEntryBlockCount(rootLength(playlist)));
        memory = LMFixedAllocatorAlloc(playlist->trackEntries);
    }
    if (!memory) return nullptr;
    std::memset(memory, 0, group ? sizeof(LMPlaylistGroup) : sizeof(LMPlaylistEntry));
    auto* entry = static_cast<LMPlaylistEntry*>(memory);
    entry->playlist = playlist;
    entry->flags = group ? kLMEntryGroup : 0;
    entry->objectID = LMNewObjectID();
    entry->shufflePosition = entry->objectID;
    if (playlist->context) entry->revision = playlist->context->libraryRevision;
    entry->persistentID = persistentID ? persistentID : LMDatabaseNextPersistentID(playlist->database);
    return entry;
}

void freeEntry(LMPlaylistEntry* entry) {
    LMPlaylist* playlist = entry->playlist;
    const bool group = entry->flags & kLMEntryGroup;
    // The playlist and the group flag are read before this fill, which wipes them; both are needed
    // to pick the allocator.
    std::memset(static_cast<void*>(entry), 0, group ? sizeof(LMPlaylistGroup) : sizeof(LMPlaylistEntry));
    LMFixedAllocatorFree(group ? playlist->groupEntries : playlist->trackEntries, entry);
}

// Climbs through the parents so that each ancestor's counts cover its whole subtree; negative
// amounts take a subtree out.
void countUp(LMPlaylistGroup* from, int32_t tracks, int32_t groups) {
    for (LMPlaylistGroup* at = from; at; at = at->parent) {
        at->trackCount += tracks;
        at->groupCount += groups;
    }
}

// Gives what an entry adds to its ancestors. A group counts itself too: one with 3 tracks and 1
// inner group adds 3 tracks and 2 groups.
void entryCounts(LMPlaylistEntry* entry, int32_t* tracks, int32_t* groups) {
    if (LMPlaylistGroup* group = asGroup(entry)) {
        *tracks = group->trackCount;
        *groups = group->groupCount + 1;
    } else {
        *tracks = 1;
        *groups = 0;
    }
}

// Callers compare the answer with playlist->root to tell entries of the visible tree from those
// parked under temp.
LMPlaylistGroup* topOf(LMPlaylistGroup* group) {
    while (group->parent) group = group->parent;
    return group;
}

// Runs after the tree under the root has changed. A move leaves the set of entries as it was, so
// of the sort state just the playlist order is dropped; an addition or removal invalidates the
// sort cache and resets the content signature. The totals are cleared in both cases.
void rootChanged(LMPlaylist* playlist, bool move) {
    LMDatabaseNotePlaylistEdit(playlist);
    LMPlaylistStamp(playlist);
    if (move) {
        LMPlaylistDropOrder(playlist, kLMSortKeyPlaylistOrder);
    } else {
        LMPlaylistInvalidateSortCache(playlist);
        playlist->contentsChanged = 1;
        playlist->contentSignature = 0;
    }
    playlist->cachedTotal = 0;
    playlist->cachedTotalSize = 0;
    playlist->cachedTotalTime = 0;
}

// The sharing server rebuilds its list of the database's playlists when one it offers changes.
void noteSharedLists(LMPlaylist* playlist) {
    if (LMPlaylistAffectsSharedLists(playlist)) playlist->database->sharedLists = 2;
}

// Adds or removes an entry with its whole subtree, since a moved group brings its children along.
// Without an index there is nothing to do: LMPlaylistFindEntryByID builds it on first use, and
// from then on link and unlink keep it current.
void indexEntry(LMPlaylist* playlist, LMPlaylistEntry* entry, bool add) {
    if (!playlist->entryIndex || entry == playlist->temp) return;
    // A lambda cannot name itself, so it is passed to itself as an argument to recurse.
    auto visit = [&](LMPlaylistEntry* e, auto& self) -> void {
        if (add) {
            bool inserted = false;
            (void)LMIntHashMapFindOrInsert(playlist->entryIndex, e->objectID, reinterpret_cast<uintptr_t>(e), &inserted);
        } else {
            LMIntHashMapRemove(playlist->entryIndex, e->objectID);
        }
        if (LMPlaylistGroup* g = asGroup(e))
            for (LMPlaylistEntry* c = g->firstChild; c; c = c->next) self(c, self);
    };
    visit(entry, visit);
}

// Puts the entry behind the given sibling; null puts it first and kLMEntryAfterLast last. The
// entry must be out of any group by now, because old neighbours are not repaired here.
void link(LMPlaylistEntry* entry, LMPlaylistGroup* group, LMPlaylistEntry* after, bool move) {
    LMPlaylist* playlist = entry->playlist;
    entry->parent = group;
    // Swapped for the real last child before any pointer is followed. In an empty group that is
    // null, and the entry becomes both first and last.
    if (after == kLMEntryAfterLast) after = group->lastChild;
    entry->previous = after;
    entry->next = after ? after->next : group->firstChild;
    if (entry->next) entry->next->previous = entry;
    else group->lastChild = entry;
    if (after) after->next = entry;
    else group->firstChild = entry;
    int32_t tracks, groups;
    entryCounts(entry, &tracks, &groups);
    countUp(group, tracks, groups);
    indexEntry(playlist, entry, true);
    // Linking under temp leaves the root's caches alone, as topOf then answers temp.
    if (topOf(group) == playlist->root) rootChanged(playlist, move);
    noteSharedLists(playlist);
}

// An entry without a parent is left as it is. A group keeps its children, so its whole subtree
// leaves the ancestor counts and the index with it.
void unlink(LMPlaylistEntry* entry, bool move) {
    LMPlaylist* playlist = entry->playlist;
    LMPlaylistGroup* group = entry->parent;
    if (!group) return;
    if (entry->previous) entry->previous->next = entry->next;
    else group->firstChild = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    else group->lastChild = entry->previous;
    int32_t tracks, groups;
    entryCounts(entry, &tracks, &groups);
    countUp(group, -tracks, -groups);
    indexEntry(playlist, entry, false);
    entry->parent = nullptr;
    entry->next = entry->previous = nullptr;
    // Works from the group saved at the start, since entry->parent is null by now.
    if (topOf(group) == playlist->root) rootChanged(playlist, move);
    noteSharedLists(playlist);
}

// Compares the entry with the group itself and each of its ancestors, which lets a move refuse to
// put a group into its own subtree.
bool isInside(const LMPlaylistEntry* entry, const LMPlaylistGroup* group) {
    for (const LMPlaylistGroup* at = group; at; at = at->parent)
        if (at == entry) return true;
    return false;
}

// Resolves a position to its group and sibling; false when it is not one of this playlist.
bool resolve(LMPlaylist* playlist, const LMPlaylistEntryPosition* position, LMPlaylistGroup** group,
             LMPlaylistEntry** after) {
    if (!position) {
        *group = playlist->root;
        *after = kLMEntryAfterLast;
        return true;
    }
    // A position without a group means the root. The sibling must be a direct child of the group;
    // null stands for the front and kLMEntryAfterLast for the end, and neither takes that test.
    LMPlaylistGroup* g = position->group ? position->group : playlist->root;
    if (!(g->flags & kLMEntryGroup) || g->playlist != playlist || !g->objectID) return false;
    LMPlaylistEntry* s = position->afterSibling;
    if (s && s != kLMEntryAfterLast && s->parent != g) return false;
    *group = g;
    *after = s;
    return true;
}

// Must follow link, because the length test needs the new entry counted: a length of 1 means the
// playlist was empty until now.
void announceAdded(LMPlaylistEntry* entry) {
    LMPlaylist* playlist = entry->playlist;
    LMMessageBroadcast(&playlist->sender, LMFourCC("apli"), reinterpret_cast<uintptr_t>(entry));
    // Handlers of the first message may have disposed of the playlist, so it is checked again
    // before more is read from it.
    if (!LMPlaylistIsValid(playlist)) return;
    if (playlist->flags & kLMPlaylistLibrary)
        LMMessageBroadcast(&playlist->database->sender, LMFourCC("mtpp"), reinterpret_cast<uintptr_t>(playlist->database));
    if ((playlist->flags & kLMPlaylistShownWhileNonEmpty) && rootLength(playlist) == 1 && playlist->context)
        LMMessageBroadcast(&playlist->context->sender, LMFourCC("rfsc"));
}

// Steps through the tree without recursion, a group before its children; enter set to false passes
// over the entry's own children. The climb ends at top, which is not answered itself. With group A
// holding x and followed by y, the step from A gives x when entering and y when not.
LMPlaylistEntry* nextInTree(LMPlaylistEntry* entry, LMPlaylistGroup* top, bool enter) {
    if (enter)
        if (LMPlaylistGroup* g = asGroup(entry); g && g->firstChild) return g->firstChild;
    for (LMPlaylistEntry* at = entry; at && at != top; at = at->parent)
        if (at->next) return at->next;
    return nullptr;
}

// Drops the sort name along with the name it was made from; LMPlaylistEntryGetSortName builds it
// again on demand.
void setName(LMPlaylistGroup* group, const UniChar* name) {
    (void)LMStringPoolReplaceUStr(&group->playlist->names, name, &group->nameKey);
    if (group->sortNameKey) (void)LMStringPoolRelease(&group->playlist->names, group->sortNameKey);
    group->sortNameKey = 0;
    group->sortNameBuilt = 0;
}

// Visits descendants depth first with code 2. A nonzero answer ends the walk and passes up through
// the recursion, except the skip code on a group, which leaves out that group's children alone.
OSStatus walkChildren(LMPlaylistGroup* group, LMPlaylistEntryVisitor visitor, void* data) {
    for (LMPlaylistEntry* child = group->firstChild; child;) {
        // Read before the visit, because a visitor that unlinks or moves the child changes
        // child->next.
        LMPlaylistEntry* next = child->next;
        OSStatus status = visitor(child, 2, data);
        LMPlaylistGroup* g = asGroup(child);
        if (status == kLMPlaylistWalkSkipChildren && g) {
            child = next;
            continue;
        }
        if (status) return status;
        if (g && (status = walkChildren(g, visitor, data))) return status;
        child = next;
    }
    return kLMNoErr;
}

LMPlaylistEntry* copyInto(LMPlaylistEntry* entry, LMPlaylist* to, LMPlaylistGroup* group, LMPlaylistEntry* after,
                          uint32_t options, LMPlaylistEntry** last);

// Copies a group's children one after the other; answers the last copied (or `after`).
LMPlaylistEntry* copyChildren(LMPlaylistGroup* from, LMPlaylist* to, LMPlaylistGroup* group, LMPlaylistEntry* after,
                              uint32_t options) {
    for (LMPlaylistEntry* child = from->firstChild; child; child = child->next) {
        LMPlaylistEntry* last = nullptr;
        (void)copyInto(child, to, group, after, options, &last);
        // A child that gave no copy leaves the insertion point where it was, so the next one
        // follows the last success and the order holds.
        if (last) after = last;
    }
    return after;
}

// Copies one entry with its subtree and sets last to the sibling that copyChildren should go on
// after. Callers start last as null, and it stays null when nothing was entered.
LMPlaylistEntry* copyInto(LMPlaylistEntry* entry, LMPlaylist* to, LMPlaylistGroup* group, LMPlaylistEntry* after,
                          uint32_t options, LMPlaylistEntry** last) {
    LMPlaylistEntryPosition position{group, after};
    if (LMPlaylistGroup* from = asGroup(entry)) {
        // Without kLMPlaylistKeepsGroups the tracks go straight into the target group in tree
        // order. No single entry stands for the copied group then, so the answer is null even when
        // tracks were added.
        if (!(to->flags & kLMPlaylistKeepsGroups)) {
            *last = copyChildren(from, to, group, after, options);
            if (*last == after) *last = nullptr;
            return nullptr;
        }
        UStr255 name;
        (void)LMPlaylistEntryGetName(from, name);
        // Option 1 holds the announcement back until the group flags have been carried over; the
        // children are added and announced after it.
        LMPlaylistGroup* copy = LMPlaylistInsertGroup(to, name, &position, 1, 0);
        if (!copy) return nullptr;
        copy->flags = (copy->flags & ~kLMEntryNamedGroupBits) | (from->flags & kLMEntryNamedGroupBits);
        announceAdded(copy);
        (void)copyChildren(from, to, copy, nullptr, options);
        *last = copy;
        return copy;
    }
    LMTrack* track = entry->track;
    if (!LMTrackIsValid(track)) return nullptr;
    // A track of another database is entered as its counterpart there, made or found by the copy.
    if (track->database != to->database) {
        LMTrackLocation* counterpart = LMDatabaseCopyTrack(track, nullptr, to->database, options);
        if (!counterpart) return nullptr;
        track = counterpart->track;
    }
    LMPlaylistEntry* copy = LMPlaylistAddTrack(to, track, &position, 0);
    *last = copy;
    return copy;
}

}  // namespace

// Freeing a record clears its objectID, so 0 marks a dead one. An entry is also no longer valid
// once its playlist is not.
bool LMPlaylistEntryIsValid(const LMPlaylistEntry* entry) {
    return entry && entry->objectID && LMPlaylistIsValid(entry->playlist);
}

// Block count for the track entry allocator, a tenth of the length between a floor and a cap: 249
// entries give 25, 5,000 give 500, and 30,000 would give 3,000 but are held to 2,000.
uint32_t LMPlaylistEntryBlockCount(int32_t count) {
    if (count < 250) return 25;
    return uint32_t(std::min(count / 10, 2000));
}

// Groups are not counted. An invalid playlist or one without a root answers 0.
int32_t LMPlaylistGetTrackCount(const LMPlaylist* playlist) {
    return LMPlaylistIsValid(playlist) && playlist->root ? playlist->root->trackCount : 0;
}

// The new group is not in the tree yet; LMPlaylistInsertGroup links it.
LMPlaylistGroup* LMPlaylistNewGroup(LMPlaylist* playlist, const UniChar* name, uint64_t persistentID) {
    auto* group = static_cast<LMPlaylistGroup*>(newEntry(playlist, true, persistentID));
    if (!group) return nullptr;
    setName(group, name);
    return group;
}

// Second half of a removal: releases a group's names or leaves the track's list, then frees the
// record. Siblings and counts are not touched, so an entry with a parent must go through unlink
// first. With deleteTracks, a track left without entries is asked to be deleted unless it is
// already being disposed of.
void LMPlaylistDetachEntry(LMPlaylistEntry* entry, bool deleteTracks) {
    // Saved here because freeEntry wipes the record and the track is examined once more after
    // that.
    LMTrack* track = entry->track;
    LMPlaylist* playlist = entry->playlist;
    const bool group = entry->flags & kLMEntryGroup;
    if (group) {
        auto* g = static_cast<LMPlaylistGroup*>(entry);
        if (g->nameKey) (void)LMStringPoolRelease(&playlist->names, g->nameKey);
        if (g->sortNameKey) (void)LMStringPoolRelease(&playlist->names, g->sortNameKey);
    } else if (LMTrackIsValid(track)) {
        // Walks by the address of each link, so the head of the list and later records are taken
        // out the same way.
        for (LMPlaylistEntry** at = &track->entries; *at; at = &(*at)->nextOfTrack) {
            if (*at == entry) {
                *at = entry->nextOfTrack;
                break;
            }
        }
    }
    entry->objectID = 0;
    freeEntry(entry);
    if (LMTrackIsValid(track) && !track->entries && deleteTracks && !(track->flags & kLMTrackDisposing))
        (void)LMTrackRequestDelete(track);
}

// The track must belong to the playlist's own database, which is why copyInto looks up a
// counterpart first. Where tracks are unique, a track already present gives back its existing
// entry and the position is ignored.
LMPlaylistEntry* LMPlaylistAddTrack(LMPlaylist* playlist, LMTrack* track, const LMPlaylistEntryPosition* position,
                                    uint64_t persistentID) {
    if (!LMPlaylistIsValid(playlist) || !LMTrackIsValid(track) || track->database != playlist->database) return nullptr;
    LMPlaylistGroup* group;
    LMPlaylistEntry* after;
    if (!resolve(playlist, position, &group, &after)) return nullptr;
    // Stops before an int32_t count would overflow.
    if (playlist->root->trackCount >= INT32_MAX) return nullptr;
    if (playlist->flags & kLMPlaylistUniqueTracks) {
        // An entry that is unlinked or parked under temp does not count as present.
        for (LMPlaylistEntry* e = track->entries; e; e = e->nextOfTrack)
            if (e->playlist == playlist && e->parent && topOf(e->parent) == playlist->root) return e;
    }
    LMPlaylistEntry* entry = newEntry(playlist, false, persistentID);
    if (!entry) return nullptr;
    entry->track = track;
    // The record joins the head of the track's list before the announcement, so listeners find it
    // there.
    entry->nextOfTrack = track->entries;
    track->entries = entry;
    link(entry, group, after, false);
    announceAdded(entry);
    return entry;
}

// The name holds its length in the first unit, so name[0] of 0 is an empty name and is refused.
// Option 1 leaves announcing the group to the caller.
LMPlaylistGroup* LMPlaylistInsertGroup(LMPlaylist* playlist, const UniChar* name,
                                       const LMPlaylistEntryPosition* position, uint32_t options,
                                       uint64_t persistentID) {
    if (!LMPlaylistIsValid(playlist) || !name || !name[0]) return nullptr;
    LMPlaylistGroup* group;
    LMPlaylistEntry* after;
    if (!resolve(playlist, position, &group, &after)) return nullptr;
    if (playlist->root->trackCount >= INT32_MAX) return nullptr;
    LMPlaylistGroup* entry = LMPlaylistNewGroup(playlist, name, persistentID);
    if (!entry) return nullptr;
    entry->flags |= kLMEntryNamedGroupBits;
    link(entry, group, after, false);
    if (!(options & 1)) announceAdded(entry);
    return entry;
}

// The source may lie in another playlist or database; options are used just when a track has to be
// copied between databases. A group that is flattened answers null, as copyInto does.
LMPlaylistEntry* LMPlaylistCopyEntry(LMPlaylistEntry* entry, LMPlaylist* to, const LMPlaylistEntryPosition* position,
                                     uint32_t options) {
    if (!LMPlaylistEntryIsValid(entry) || !LMPlaylistIsValid(to)) return nullptr;
    LMPlaylistGroup* group;
    LMPlaylistEntry* after;
    if (!resolve(to, position, &group, &after)) return nullptr;
    LMPlaylistEntry* last = nullptr;
    return copyInto(entry, to, group, after, options, &last);
}

// Announces the entry while it is still in the tree, so listeners can read it, then removes its
// children, unlinks it and detaches it. A track that loses its last entry this way is asked to be
// deleted.
OSStatus LMPlaylistEntryRemove(LMPlaylistEntry* entry) {
    if (!LMPlaylistEntryIsValid(entry)) return kLMParamErr;
    LMPlaylist* playlist = entry->playlist;
    LMMessageBroadcast(&playlist->sender, LMFourCC("dpli"), reinterpret_cast<uintptr_t>(entry));
    // A handler may have removed the entry already, which counts as success.
    if (!LMPlaylistEntryIsValid(entry)) return kLMNoErr;
    // The entry is still linked here, so a length of 1 means the playlist is about to become
    // empty.
    if ((playlist->flags & kLMPlaylistShownWhileNonEmpty) && rootLength(playlist) == 1 && entry->parent &&
        topOf(entry->parent) == playlist->root && playlist->context)
        LMMessageBroadcast(&playlist->context->sender, LMFourCC("rfsc"));
    if (LMPlaylistGroup* group = asGroup(entry)) {
        // The first child is fetched anew each round, since a removal takes it off the list. A
        // failure must break out, or the same child would come up forever.
        while (group->firstChild) {
            LMPlaylistEntry* child = group->firstChild;
            if (LMPlaylistEntryRemove(child) != kLMNoErr) break;
        }
    } else {
        LMPlaylistSmartNoteEntryRemoved(playlist);
    }
    unlink(entry, false);
    LMPlaylistDetachEntry(entry, true);
    return kLMNoErr;
}

// Keeps the record, its IDs and its place in the track's list; just the tree position changes. The
// root cannot move, nor a group into its own subtree, which would cut that branch off from the
// root.
OSStatus LMPlaylistEntryMove(LMPlaylistEntry* entry, const LMPlaylistEntryPosition* position) {
    if (!LMPlaylistEntryIsValid(entry) || entry == entry->playlist->root) return kLMParamErr;
    LMPlaylist* playlist = entry->playlist;
    LMPlaylistGroup* group;
    LMPlaylistEntry* after;
    if (!resolve(playlist, position, &group, &after) || isInside(entry, group)) return kLMParamErr;
    // An entry placed after itself stays put; linking it would make it its own neighbour.
    if (after == entry) return kLMNoErr;
    unlink(entry, true);
    link(entry, group, after, true);
    LMMessageBroadcast(&playlist->sender, LMFourCC("mpli"), reinterpret_cast<uintptr_t>(entry));
    return kLMNoErr;
}

// On a group the mark reaches every descendant as well. The root itself is left unmarked, so
// marking it marks its contents.
void LMPlaylistEntrySetMark(LMPlaylistEntry* entry, uintptr_t mark) {
    if (!LMPlaylistEntryIsValid(entry)) return;
    if (entry != entry->playlist->root) entry->mark = mark;
    if (LMPlaylistGroup* group = asGroup(entry))
        for (LMPlaylistEntry* e = group->firstChild; e; e = nextInTree(e, group, true)) e->mark = mark;
}

// The climb stops short of the topmost group, so a mark there does not make everything below count
// as marked.
bool LMPlaylistEntryIsMarked(const LMPlaylistEntry* entry, bool includeAncestors) {
    if (!entry) return false;
    if (entry->mark) return true;
    if (!includeAncestors) return false;
    for (const LMPlaylistGroup* at = entry->parent; at && at->parent; at = at->parent)
        if (at->mark) return true;
    return false;
}

// Gathers the marked entries under temp in tree order, then links them one by one at the target,
// so a scattered selection ends as one run. With a, b, c, d in the root, b and d marked and the
// target after a, temp holds b, d and the result is a, b, d, c.
OSStatus LMPlaylistMoveMarkedEntries(LMPlaylist* playlist, const LMPlaylistEntryPosition* position) {
    if (!LMPlaylistIsValid(playlist)) return kLMParamErr;
    LMPlaylistGroup* group;
    LMPlaylistEntry* after;
    if (!resolve(playlist, position, &group, &after)) return kLMParamErr;
    // A target inside a marked group would leave the tree together with that group.
    for (LMPlaylistGroup* at = group; at; at = at->parent)
        if (at->mark && at != playlist->root) return kLMParamErr;
    // A marked sibling leaves with the others: the run lands after the nearest unmarked one.
    while (after && after != kLMEntryAfterLast && after->mark) after = after->previous;
    // The end is pinned to an actual sibling now, because the last child may be marked and about
    // to leave. If all children are marked, null remains and the run starts at the front.
    if (after == kLMEntryAfterLast && group->lastChild) {
        after = group->lastChild;
        while (after && after->mark) after = after->previous;
    }
    for (LMPlaylistEntry* e = playlist->root->firstChild; e;) {
        if (e->mark) {
            // Found before unlink clears the pointers, and without entering the entry: the
            // children of a marked group travel with it.
            LMPlaylistEntry* next = nextInTree(e, playlist->root, false);
            unlink(e, true);
            link(e, playlist->temp, kLMEntryAfterLast, true);
            e = next;
        } else {
            e = nextInTree(e, playlist->root, true);
        }
    }
    while (LMPlaylistEntry* e = playlist->temp->firstChild) {
        unlink(e, true);
        link(e, group, after, true);
        LMMessageBroadcast(&playlist->sender, LMFourCC("mpli"), reinterpret_cast<uintptr_t>(e));
        // Each entry becomes the anchor for the next, which keeps their order.
        after = e;
    }
    return kLMNoErr;
}

// The visitor gets code 1 for the starting entry, 2 for its descendants and 3 for the starting
// entry again at the end. A walk that stops early skips the closing call.
OSStatus LMPlaylistEntryWalk(LMPlaylistEntry* entry, LMPlaylistEntryVisitor visitor, void* data) {
    if (!LMPlaylistEntryIsValid(entry) || !visitor) return kLMParamErr;
    if (OSStatus status = visitor(entry, 1, data)) return status;
    if (LMPlaylistGroup* group = asGroup(entry))
        if (OSStatus status = walkChildren(group, visitor, data)) return status;
    return visitor(entry, 3, data);
}

OSStatus LMPlaylistEntryGetName(LMPlaylistEntry* entry, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMPlaylistEntryIsValid(entry)) return kLMParamErr;
    if (LMPlaylistGroup* group = asGroup(entry))
        return group->nameKey ? LMStringPoolGetUStr(&entry->playlist->names, group->nameKey, ustr) : kLMNoErr;
    return LMTrackGetName(entry->track, ustr);
}

// Builds a group's sort name on first use. sortNameBuilt is set even when no prefix was stripped,
// so the attempt is not repeated, and the plain name is answered in that case.
OSStatus LMPlaylistEntryGetSortName(LMPlaylistEntry* entry, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMPlaylistEntryIsValid(entry)) return kLMParamErr;
    LMPlaylistGroup* group = asGroup(entry);
    if (!group) return LMTrackGetEffectiveSortText(entry->track, LMTrackSortSlot::name, ustr);
    LMPlaylist* playlist = entry->playlist;
    if (!group->sortNameBuilt) {
        UStr255 name, stripped{};
        (void)LMPlaylistEntryGetName(entry, name);
        if (LMSortStringStripPrefix(playlist->context, name + 1, name[0], stripped))
            (void)LMStringPoolReplaceUStr(&playlist->names, stripped, &group->sortNameKey);
        group->sortNameBuilt = 1;
    }
    if (group->sortNameKey && LMStringPoolGetUStr(&playlist->names, group->sortNameKey, ustr) == kLMNoErr && ustr[0])
        return kLMNoErr;
    return LMPlaylistEntryGetName(entry, ustr);
}

// A track entry passes the new name to its track and broadcasts nothing here. A group with a valid
// track of its own renames that too, so the two agree.
OSStatus LMPlaylistEntrySetName(LMPlaylistEntry* entry, const UniChar* ustr) {
    if (!LMPlaylistEntryIsValid(entry) || !ustr) return kLMParamErr;
    LMPlaylistGroup* group = asGroup(entry);
    if (!group) return LMTrackSetName(entry->track, ustr);
    LMPlaylist* playlist = entry->playlist;
    setName(group, ustr);
    if (playlist->context) entry->revision = playlist->context->libraryRevision;
    LMPlaylistStamp(playlist);
    if (LMTrackIsValid(group->track)) (void)LMTrackSetName(group->track, ustr);
    LMBitSet256 changed{};
    LMBitSet256Add(&changed, 2);
    LMMessageBroadcast(&playlist->sender, LMFourCC("cpli"), reinterpret_cast<uintptr_t>(entry),
                       reinterpret_cast<uintptr_t>(&changed));
    return kLMNoErr;
}

void LMPlaylistEntryNotify(LMPlaylistEntry* entry, uintptr_t data) {
    if (!LMPlaylistEntryIsValid(entry)) return;
    LMMessageBroadcast(&entry->playlist->sender, LMFourCC("wpli"), reinterpret_cast<uintptr_t>(entry), data);
}

// An invalid entry counts as unchecked. A group goes by its own flag alone, a track entry by its
// own flag or its track's.
bool LMPlaylistEntryIsUnchecked(const LMPlaylistEntry* entry) {
    if (!LMPlaylistEntryIsValid(entry) || (entry->flags & kLMEntryUnchecked)) return true;
    if (entry->flags & kLMEntryGroup) return false;
    return LMTrackIsValid(entry->track) && (entry->track->flags & 0x2);
}

// Remembers the result in filterState: 0 is untested, 1 passes, 2 fails. The filter is consulted
// again just when the state is back at 0, so a new filter has no effect on an entry before that
// reset. Groups pass whatever the filter is.
bool LMPlaylistEntryPassesFilter(LMPlaylistEntry* entry) {
    if (!LMPlaylistEntryIsValid(entry)) return false;
    if (entry->filterState == 0) {
        auto* filter = static_cast<SearchCriteriaList*>(entry->playlist->entryFilter);
        const bool passes = !filter || (entry->flags & kLMEntryGroup) || LMPlaylistEntryMatchesOnce(entry, filter);
        entry->filterState = passes ? 1 : 2;
    }
    return entry->filterState == 1;
}

LMPlaylistEntry* LMPlaylistFirstTrackEntry(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist) || !playlist->root) return nullptr;
    LMPlaylistEntry* e = playlist->root->firstChild;
    while (e && (e->flags & kLMEntryGroup)) e = nextInTree(e, playlist->root, true);
    return e;
}

// Stays within the tree that holds the entry, be it the root's or temp's. Given a group, the
// search begins with its children.
LMPlaylistEntry* LMPlaylistNextTrackEntry(LMPlaylistEntry* entry) {
    if (!LMPlaylistEntryIsValid(entry)) return nullptr;
    LMPlaylistGroup* top = topOf(entry->parent ? entry->parent : static_cast<LMPlaylistGroup*>(entry));
    LMPlaylistEntry* e = nextInTree(entry, top, true);
    while (e && (e->flags & kLMEntryGroup)) e = nextInTree(e, top, true);
    return e;
}

// The first call walks the whole tree to build the index, later ones need one lookup. The root is
// indexed too; an ID of 0 belongs to dead records and is refused.
LMPlaylistEntry* LMPlaylistFindEntryByID(LMPlaylist* playlist, uint32_t objectID) {
    if (!LMPlaylistIsValid(playlist) || !objectID || !playlist->root) return nullptr;
    if (!playlist->entryIndex) {
        playlist->entryIndex = LMIntHashMapCreate(false);
        if (!playlist->entryIndex) return nullptr;
        indexEntry(playlist, playlist->root, true);
    }
    LMIntHashBucket* bucket = LMIntHashMapFind(playlist->entryIndex, objectID);
    return bucket ? reinterpret_cast<LMPlaylistEntry*>(bucket->value) : nullptr;
}

// Turns the marks into pending-removal flags and clears them. The root is kept free of both, so
// the playlist as a whole does not become pending.
OSStatus LMPlaylistNoteModified(LMPlaylist* playlist, uintptr_t value) {
    if (!LMPlaylistIsValid(playlist)) return kLMParamErr;
    LMPlaylistGroup* root = playlist->root;
    root->mark = 0;
    for (LMPlaylistEntry* e = root->firstChild; e; e = nextInTree(e, root, true)) {
        if (!e->mark) continue;
        e->flags |= kLMEntryRemovalPending;
        e->mark = 0;
    }
    root->flags &= ~kLMEntryRemovalPending;
    return LMPlaylistSendMessage(playlist, LMFourCC("pldm"), value);
}

// Carries pending removals from the library's entries to the same tracks' entries in other
// playlists; no entry is deleted here. An entry is pending by its own flag or by that of a group
// between it and the root. The second pass sends one message per affected playlist, however many
// of its entries were flagged.
OSStatus LMPlaylistApplyPendingRemovals(LMPlaylist* library) {
    if (!LMPlaylistIsValid(library)) return kLMParamErr;
    for (LMPlaylistEntry* e = LMPlaylistFirstTrackEntry(library); e; e = LMPlaylistNextTrackEntry(e)) {
        bool flagged = e->flags & kLMEntryRemovalPending;
        for (LMPlaylistGroup* at = e->parent; at && !flagged && at != library->root; at = at->parent)
            flagged = at->flags & kLMEntryRemovalPending;
        if (!flagged) continue;
        // A marked track is spared: its entry loses the flag and its entries elsewhere are not
        // touched.
        if (LMTrackHasMark(e->track)) {
            e->flags &= ~kLMEntryRemovalPending;
            continue;
        }
        for (LMPlaylistEntry* other = e->track->entries; other; other = other->nextOfTrack) {
            LMPlaylist* p = other->playlist;
            if (p == library || !LMPlaylistIsValid(p) || (p->flags & kLMPlaylistLibrary)) continue;
            other->flags |= kLMEntryRemovalPending;
            p->pendingRemoval = 1;
        }
    }
    LMDatabase* database = library->database;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) {
        if (!LMPlaylistIsValid(p) || !p->pendingRemoval) continue;
        p->pendingRemoval = 0;
        p->root->flags &= ~kLMEntryRemovalPending;
        (void)LMPlaylistSendMessage(p, LMFourCC("pldm"), 0);
        LMPlaylistNoteContentChanged(p);
    }
    return kLMNoErr;
}

// Removing an entry takes it off the track's list, so the head is read again each round. A record
// that cannot be removed is skipped by hand, or the loop would not end.
void LMTrackRemoveEntries(LMTrack* track) {
    if (!LMTrackIsValid(track)) return;
    while (LMPlaylistEntry* entry = track->entries) {
        if (!LMPlaylistEntryIsValid(entry) || LMPlaylistEntryRemove(entry) != kLMNoErr) {
            track->entries = entry->nextOfTrack;  // a record not of a live playlist
            continue;
        }
    }
}
