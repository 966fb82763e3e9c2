#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <mutex>

class KRXImage;

// The asset over a flat dictionary that its maker fills from a channel page, a web feed, a radio
// directory or a wireless sender's parameters: each operation reads one key, converting where the
// stored form differs from the answer's type. A value of the wrong kind reads as absent.
class GXXMLMediaAsset : public GXBaseMediaAsset, public GXSecureResource {
public:
    explicit GXXMLMediaAsset(pf::IRef<GXMediaProvider> provider = nullptr);

    // Does nothing when the value is null.
    void setObjectForKey(const pf::Value& object, const std::string& key);
    // A copy of the backing dictionary.
    pf::Value dictionary() const;
    void setDictionary(pf::Value dictionary);
    std::string description() const override;

    std::optional<std::string> assetID() const override { return string("id"); }
    std::optional<std::string> title() const override { return string("title"); }
    std::optional<std::string> artist() const override { return string("artist"); }
    std::optional<std::string> primaryCollectionTitle() const override { return string("collection"); }
    std::optional<std::string> mediaSummary() const override { return string("description"); }
    std::optional<std::string> copyright() const override { return string("copyright"); }
    std::optional<std::string> publisher() const override { return string("publisher"); }
    // The names between commas, trimmed; empty parts stay as empty names.
    pf::Value directors() const override;
    pf::Value cast() const override;
    pf::Value genres() const override;
    pf::Value primaryGenre() const override;
    pf::Ref<GXMediaType> mediaType() const override;
    pf::Ref<GXResolution> resolution() const override;
    // Seconds, minutes:seconds or hours:minutes:seconds.
    int32_t duration() const override;
    pf::Value rating() const override { return value("rating"); }
    pf::Value ratingSystem() const override { return value("rating_system_name"); }
    pf::Value ratingRank() const override { return value("rating_rank"); }
    int32_t parentalControlRatingSystemID() const override { return integer("rating_system"); }
    int32_t parentalControlRatingRank() const override { return integer("rating_rank"); }
    bool isExplicit() const override;
    std::optional<pf::Date> dateAcquired() const override { return date("postdate"); }
    std::optional<pf::Date> dateCreated() const override { return dateAcquired(); }
    std::optional<pf::Date> datePublished() const override { return date("releasedate"); }
    std::optional<std::string> mediaURL() const override { return string("mediaURL"); }
    std::optional<std::string> previewURL() const override { return string("previewURL"); }
    std::optional<std::string> thumbnailURL() const { return string("thumbnailURL"); }
    std::optional<std::string> trickPlayURL() const override { return string("trickPlayURL"); }
    pf::Value trickPlayConfig() const override { return value("trickPlayConfig"); }
    std::optional<std::string> secondScreenURL() const override { return string("secondScreenURL"); }
    pf::Value subtitleStyles() const override { return value("subtitleStyles"); }
    std::optional<std::string> subtitleStylesURL() const override { return string("subtitleStylesURL"); }
    pf::Value outOfBandAlternateTracks() const override { return value("outOfBandAlternateTracks"); }
    // YES unless the dictionary says otherwise.
    bool hasVideoContent() const override;
    bool hasCoverArt() const override;
    uint32_t bookmarkTimeInMS() const override { return unsignedInteger("bookmarkTimeInMS"); }
    uint32_t upNextPresentationTimeInSeconds() const override {
        return unsignedInteger("upNextPresentationTimeInSec");
    }
    uint32_t upNextPresentationDurationInSeconds() const override {
        return unsignedInteger("upNextPresentationDurationInSec");
    }
    int32_t cachingIdentifierBehavior() const override { return integer("cachingIdentifierBehavior"); }
    pf::IRef<GXMerchantInterface> merchant() const override;

    pf::Value playbackMetadata() const override;
    // A null value removes the key; an empty key changes nothing.
    void setPlaybackMetadataValueForKey(const pf::Value& value, const std::string& key) override;

    // Image ids, derived from the artwork URLs on first use and kept in the dictionary.
    std::optional<std::string> coverArtID() const;
    std::optional<std::string> thumbnailArtID() const;
    // The artwork when it can be had now; otherwise its fetch is started and it is announced
    // under the image id when it arrives.
    virtual pf::Ref<KRXImage> coverArt() const;
    pf::Ref<KRXImage> thumbnailArt() const;
    pf::IRef<GXImageProxy> imageProxy() const override;

    // The authenticator of the merchant's account when the item asks for a signed-in account.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

protected:
    ~GXXMLMediaAsset() override;

    pf::Value value(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    int32_t integer(const std::string& key) const;
    uint32_t unsignedInteger(const std::string& key) const;
    std::optional<pf::Date> date(const std::string& key) const;

    // The artwork of a URL text and its image id: read from the file for a local asset, else from
    // the image cache, else fetched. `cutQuery` drops a "?…" from a local file's address.
    pf::Ref<KRXImage> artwork(const std::optional<std::string>& url,
                              const std::optional<std::string>& imageID, bool cutQuery) const;

private:
    std::optional<std::string> imageID(const char* idKey, const std::optional<std::string>& url) const;

    // Guards _info: image ids are stored from whichever thread first asks for them.
    mutable std::mutex _lock;
    mutable pf::Value _info = pf::Value::dictionary();
};
