#pragma once

#include "music/KRXPlayQueueTrackList.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class KRXDataClient;
class KRXDataCollection;

// The one way into what plays next (Up Next): the shell's music screens and the remote-control
// handlers enqueue and edit through it, and it decides whether items replace the track list,
// go into it, or whether the user is asked first. It keeps no queue of its own: everything works
// on the track list of the system player that plays now. Up Next positions count from 0 at the
// item right after the current one. Main thread.
class KRXPlayQueue {
public:
    KRXPlayQueue() = delete;

    // A question to the user: the text and the options, the first the default. The answer is
    // the option's index, or −1 when the dialog went away without one.
    struct Prompt {
        std::string primaryText;
        std::vector<std::string> options;
    };
    using Presenter = std::function<int64_t(const Prompt& prompt)>;
    // Null puts the modal option dialog back.
    static void setPresenter(Presenter presenter);
    // The list screens queue their rows through the play queue from now on.
    static void install();

    static bool shouldMerrowPlaybackReplaceQueue();
    static bool shouldPlaybackSwitchToAnotherSource();
    static bool isQueueValidForDataClient(const KRXDataClient* client);
    static bool isQueueingEnabled();

    static void setUpNextLength(uint32_t length);
    static uint32_t upNextLength();
    // Setting trims the active track list's history at once.
    static void setHistoryLength(uint32_t length);
    static uint32_t historyLength();

    static std::optional<KRXPlayQueueTrackList::MediaList> queuedItems();
    static std::optional<KRXPlayQueueTrackList::MediaList> previouslyPlayedItems();
    // None without a track list, and then `queueLength` stays as it was.
    static std::optional<KRXPlayQueueTrackList::MediaList> upNext(uint32_t* queueLength);

    static void promoteAssetAtIndex(uint32_t position);
    static void demoteAssetAtIndex(uint32_t position);
    // The songs of an artist, album or playlist, asked of its library and then enqueued; other
    // collections, and a library that gives no songs, change nothing.
    static void enqueueItemsInCollectionAction(const pf::Ref<KRXDataCollection>& collection, int32_t action);
    // Items: KRXDataItem or GXStreamingMediaAsset objects; others are left out.
    static void enqueueItemsAction(const pf::Value& items, int32_t action);
    static void enqueueItemsActionAskUser(const pf::Value& items, int32_t action, bool askUser);
    static void enqueueItemAction(const pf::Value& item, int32_t action);
    static void enqueueAssetsActionAskUser(const KRXPlayQueueTrackList::MediaList& assets, int32_t action, bool askUser);
    // Offsets from the current item (1: right after it).
    static void moveObjectAtIndexToIndex(uint32_t from, uint32_t to);
    static void purge();
    static void clearBackToItems();
    static void clearHistory();
    static void removeQueuedAssetAtIndex(uint32_t position);
    static void playExistingQueueAssetAtIndex(uint32_t position);
    static std::string description();
    static KRXPlayQueueTrackList::Asset playingNext();
    static KRXPlayQueueTrackList::Asset nowPlaying();
    static std::optional<std::string> playlistName();
    static KRXPlayQueueTrackList::Asset queueAssetAtIndex(int64_t position);
    // The track list calls it after every enqueue.
    static void adjustPlayerForQueueAction(int32_t action);

    static KRXPlayQueueTrackList::MediaList _mediaAssetsFromArray(const pf::Value& items);
    static pf::IRef<KRXPlayQueueTrackList> _playlist();
    static void _refreshLookaheadItem();
    // The list index of an Up Next position; KRXPlayQueueNotFound without a track list.
    static uint32_t _adjustQueueIndexForPlaylist(int64_t position, const KRXPlayQueueTrackList* playlist);
    static void _playAssets(const KRXPlayQueueTrackList::MediaList& assets);
};
