#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"

#include <atomic>

class KRXDataCollection;

// The music library's query vocabulary, so that every list, the play queue and the remote-control
// handlers ask a library for music with the same filters and properties. The music screens
// install it with setShared(); until then nothing is added to a query and no collection query is
// made, so a collection enqueues nothing.
class MusicLibraryQueriesInterface {
public:
    virtual ~MusicLibraryQueriesInterface() = default;

    virtual void addPropertiesForSongsQuery(KRXDataQuery* query) = 0;
    // Songs and music videos, with audiobooks when asked; null for no filter.
    virtual pf::Ref<KRXDataQueryFilter> songsAndMusicVideosFilterWithAudiobook(bool audiobooks) = 0;
    // Keeps an album's digital extras out of the results.
    virtual void addLumoraLPFilterToQuery(KRXDataQuery* query) = 0;
    // New queries, owned by the caller; null when the collection names none.
    virtual pf::Ref<KRXDataQuery> newSongsQueryWithPropertiesForArtist(const KRXDataCollection* artist) = 0;
    virtual pf::Ref<KRXDataQuery> newItemsQueryForAlbum(const KRXDataCollection* album) = 0;
    virtual pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const KRXDataCollection* playlist) = 0;

    // Not owned.
    static MusicLibraryQueriesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicLibraryQueriesInterface* queries) { sharedSlot().store(queries, std::memory_order_release); }

    // The installed vocabulary's answers, or the built-in ones: nothing added, no filter, no query.
    static void songProperties(KRXDataQuery* query) {
        if (auto* queries = shared(); queries && query) queries->addPropertiesForSongsQuery(query);
    }
    static pf::Ref<KRXDataQueryFilter> songsAndMusicVideosFilter(bool audiobooks) {
        auto* queries = shared();
        return queries ? queries->songsAndMusicVideosFilterWithAudiobook(audiobooks) : nullptr;
    }
    static void lumoraLPFilter(KRXDataQuery* query) {
        if (auto* queries = shared(); queries && query) queries->addLumoraLPFilterToQuery(query);
    }

private:
    static std::atomic<MusicLibraryQueriesInterface*>& sharedSlot() {
        static std::atomic<MusicLibraryQueriesInterface*> slot{nullptr};
        return slot;
    }
};
