#pragma once

#include "ui/core/foundation/GXType.h"

#include <atomic>
#include <vector>

// The kinds of collections: library playlists of several kinds, albums, artists, photo albums and
// events, podcast collections, trailers. There is no class set-up: a kind exists, and is found
// by its string, from the first call of its accessor.
class GXMediaCollectionType final : public GXTypeClass<GXMediaCollectionType> {
public:
    GXMediaCollectionType(ConstructionKey key, std::string typeString)
        : GXTypeClass(key, std::move(typeString)) {}

    // "Unknown", with a capital, unlike the other type classes.
    static pf::Ref<GXMediaCollectionType> unknown();
    static pf::Ref<GXMediaCollectionType> lumoraPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraSmartPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraPurchasesPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraFolderPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraInternetRadioPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraMainMerrowPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraMerrowMix();
    static pf::Ref<GXMediaCollectionType> lumoraSavedMerrowPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraMainOnTheGoPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraSavedOnTheGoPlaylist();
    static pf::Ref<GXMediaCollectionType> lumoraAlbum();
    static pf::Ref<GXMediaCollectionType> lumoraArtist();
    static pf::Ref<GXMediaCollectionType> pixendraSlideshow();
    static pf::Ref<GXMediaCollectionType> pixendraAlbum();
    static pf::Ref<GXMediaCollectionType> pixendraEvent();
    static pf::Ref<GXMediaCollectionType> pixendraFaces();
    static pf::Ref<GXMediaCollectionType> pixendraFolder();
    static pf::Ref<GXMediaCollectionType> movieTrailer();
    static pf::Ref<GXMediaCollectionType> podcastCollection();
    static pf::Ref<GXMediaCollectionType> podcastSubscriptionCollection();
    static pf::Ref<GXMediaCollectionType> video();
    static pf::Ref<GXMediaCollectionType> videoSlideshow();
    static pf::Ref<GXMediaCollectionType> compoundLumoraAlbum();
    static pf::Ref<GXMediaCollectionType> compoundLumoraArtist();
    static pf::Ref<GXMediaCollectionType> genre();
    static pf::Ref<GXMediaCollectionType> composer();

    // New sets on each call.
    static std::vector<pf::Ref<GXMediaCollectionType>> playlistCollectionTypes();
    static std::vector<pf::Ref<GXMediaCollectionType>> onTheGoCollectionTypes();
    static std::vector<pf::Ref<GXMediaCollectionType>> photoCollectionTypes();

    // -1, 0 or 1 by the order playlists are listed in; unranked kinds come after every ranked one
    // and tie with each other.
    int playlistTypeCompare(const GXMediaCollectionType& other) const;

    std::string description() const override;

private:
    ~GXMediaCollectionType() override = default;
    static pf::Ref<GXMediaCollectionType> accessor(std::atomic<GXMediaCollectionType*>& slot,
                                                   const char* typeString);
};
