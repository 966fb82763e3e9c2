#include "mediacore/library/LMPlaylist.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/runtime/LMMemory.h"

LMPlaylist* LMPlaylistGetNext(LMPlaylist* playlist) {
    if (!playlist) return nullptr;
    if (playlist->firstChild) return playlist->firstChild;
    for (LMPlaylist* at = playlist; at; at = at->parent)
        if (at->nextSibling) return at->nextSibling;
    return nullptr;
}

namespace {
void freeTree(LMPlaylist* playlist) {
    while (LMPlaylist* child = playlist->firstChild) {
        playlist->firstChild = child->nextSibling;
        freeTree(child);
    }
    playlist->tag = 0;
    if (LMMessageSenderIsValid(&playlist->sender)) LMMessageSenderDispose(&playlist->sender);
    LMMemFree(playlist);
}
}  // namespace

void LMPlaylistDispose(LMPlaylist* playlist) {
    if (!playlist || playlist->tag != kLMPlaylistTag) return;
    LMDatabase* database = playlist->database;
    if (LMDatabaseIsValid(database) && !playlist->parent) {
        for (LMPlaylist** at = &database->rootPlaylist; *at; at = &(*at)->nextSibling) {
            if (*at == playlist) {
                *at = playlist->nextSibling;
                break;
            }
        }
    }
    freeTree(playlist);
}

void LMPlaylistResortAndAnnounce(LMPlaylist*) {}
void LMPlaylistNotifyChange(LMPlaylist*, uint32_t) {}
bool LMDatabaseRefreshSmartPlaylists(LMDatabase*, bool) { return false; }

namespace {
void (*cloudOnlyRemovalHook)(LMTrack*) = nullptr;
}  // namespace

void LMPlaylistsRemoveCloudOnlyTrack(LMTrack* track) {
    if (cloudOnlyRemovalHook) cloudOnlyRemovalHook(track);
}

void LMSetCloudOnlyRemovalHook(void (*hook)(LMTrack* track)) { cloudOnlyRemovalHook = hook; }
