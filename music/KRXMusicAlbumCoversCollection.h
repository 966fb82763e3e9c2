#pragma once

#include "media/model/GXPhotoMediaCollection.h"
#include "music/KRXMusicCoversCollection.h"

class KRXDataClient;

// The album covers of a music library (the cloud library or a computer's shared one) as a photo
// collection for the screen saver and slideshows: its query lists the library's albums, and the
// albums put into it become photos marked for the screen saver, built once until new albums
// come.
class KRXMusicAlbumCoversCollection final : public GXPhotoMediaCollection, public KRXMusicCoversCollection {
public:
    // More albums than this are not asked for.
    static constexpr uint64_t kAlbumsQueryLength = 750;

    explicit KRXMusicAlbumCoversCollection(pf::Ref<KRXDataClient> client);
    static pf::Ref<KRXMusicAlbumCoversCollection> initWithDataClient(const pf::Ref<KRXDataClient>& client);

    uint32_t dataClientType() const { return _dataClientType; }
    pf::Value albums() const;

    // KRXMusicCoversCollection
    bool hasMediaAssets() const override { return !mediaAssets().empty(); }
    pf::Ref<KRXDataClient> dataClient() const override { return _dataClient; }
    pf::Ref<KRXDataQuery> newAlbumsQuery() const override;
    void setAlbums(const pf::Value& albums) override;
    // Left empty on the box: nothing to keep: the collection is made again from its library's albums.
    pf::Value archivableCollectionInfo() const override { return {}; }

    // GXPhotoMediaCollection
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override;
    std::vector<pf::Ref<GXMediaType>> mediaTypes() const override;
    std::optional<std::string> title() const override;
    std::optional<std::string> collectionName() const override { return title(); }
    std::optional<std::string> collectionID() const override { return title(); }

private:
    ~KRXMusicAlbumCoversCollection() override;

    const pf::Ref<KRXDataClient> _dataClient;
    const uint32_t _dataClientType;
    pf::Value _albums;
    // Built from _albums at the first ask; kept even when empty.
    mutable std::optional<std::vector<pf::IRef<GXMediaAsset>>> _assets;
};
