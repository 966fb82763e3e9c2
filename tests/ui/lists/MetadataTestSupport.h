/*
 * Supplies media model doubles whose getters return public fields, so a test sets a fact and the
 * display reads it through the model's interface. FactAsset holds the common facts, and two
 * subclasses each add a second interface, for likes or for a download. FactCollection does the
 * same for a collection and takes its count from the assets it holds. DownloadStrings takes the
 * place of the shared download manager while it exists, and datum wraps an object as a value that
 * providers can carry.
 */
#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXBaseMediaCollection.h"
#include "media/model/GXDownload.h"
#include "media/model/GXGenre.h"
#include "media/model/GXMediaAssetLikes.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "ui/core/foundation/GXDownloadManagerInterface.h"

#include <optional>
#include <string>
#include <vector>

namespace vtest {

// A media asset with the facts a metadata display reads, each set by the test.
class FactAsset : public GXBaseMediaAsset {
public:
    // A movie unless the test passes another type.
    explicit FactAsset(pf::Ref<GXMediaType> mediaType = GXMediaType::movie())
        : GXBaseMediaAsset(nullptr), type(std::move(mediaType)) {}

    // Like the getters below, this reads its field at each call, so a fact changed later shows at
    // the next read.
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    std::optional<std::string> title() const override { return name; }
    std::optional<std::string> artist() const override { return artistName; }
    std::optional<std::string> primaryCollectionTitle() const override { return album; }
    std::optional<std::string> mediaDescription() const override { return description; }
    std::optional<std::string> mediaSummary() const override { return summary; }
    std::optional<std::string> copyright() const override { return copyrightLine; }
    std::optional<std::string> authorName() const override { return author; }
    std::optional<std::string> category() const override { return categoryName; }
    std::optional<std::string> keywords() const override { return tags; }
    pf::Value cast() const override { return castNames; }
    pf::Value directors() const override { return directorNames; }
    pf::Value producers() const override { return producerNames; }
    pf::Value primaryGenre() const override { return genre; }
    pf::Value rating() const override { return ratingName; }
    pf::Value viewCount() const override { return views; }
    int32_t duration() const override { return seconds; }
    uint32_t season() const override { return seasonNumber; }
    uint32_t episode() const override { return episodeNumber; }
    std::optional<pf::Date> dateAcquired() const override { return acquired; }
    std::optional<pf::Date> datePublished() const override { return published; }
    pf::IRef<GXImageProxy> imageProxy() const override { return art; }

    pf::Ref<GXMediaType> type;
    // An unset optional means the asset lacks the fact, which differs from an empty string.
    std::optional<std::string> name, artistName, album, description, summary, copyrightLine, author, categoryName, tags;
    // The people lists start as empty arrays, so an asset with no names set still answers with an
    // array.
    pf::Value castNames = pf::Value::array(), directorNames = pf::Value::array(), producerNames = pf::Value::array();
    pf::Value genre, ratingName, views;
    int32_t seconds = 0;
    uint32_t seasonNumber = 0, episodeNumber = 0;
    std::optional<pf::Date> acquired, published;
    pf::IRef<GXImageProxy> art;

protected:
    // Protected, so an asset cannot be a local variable or be deleted by hand and lives by its
    // references; the subclasses can still reach it.
    ~FactAsset() override = default;
};

// A clip its viewers rated.
class LikedAsset final : public FactAsset, public GXMediaAssetLikes {
public:
    using FactAsset::FactAsset;
    // Both pointers must be valid, since both are written on every call.
    void numberOfLikesNumberOfDislikes(int64_t* l, int64_t* d) const override {
        *l = likes;
        *d = dislikes;
    }
    // Both start at 0, the case of a clip without votes.
    int64_t likes = 0, dislikes = 0;

private:
    ~LikedAsset() override = default;
};

// An asset that is being downloaded.
class DownloadingAsset final : public FactAsset, public GXDownload {
public:
    using FactAsset::FactAsset;
    int32_t downloadState() const override { return state; }
    // Fixed whatever `state` says, so setting that field changes downloadState() alone.
    int32_t qualifiedDownloadState() const override { return 2; }
    double timeUntilPlayable() const override { return timeLeft; }
    // Does nothing, so the state stays as the test set it.
    void resume() override {}

    int32_t state = 2;
    double timeLeft = 0;

private:
    ~DownloadingAsset() override = default;
};

class FactCollection final : public GXBaseMediaCollection {
public:
    explicit FactCollection(pf::Ref<GXMediaCollectionType> collectionType)
        : GXBaseMediaCollection(nullptr), type(std::move(collectionType)) {}

    pf::Ref<GXMediaCollectionType> collectionType() const override { return type; }
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override { return assets; }
    std::optional<std::string> title() const override { return name; }
    std::optional<std::string> artist() const override { return artistName; }
    // Taken from the list itself, so the count cannot disagree with the assets.
    int32_t count() const override { return int32_t(assets.size()); }
    // Set on its own and not summed: two assets of 60 seconds still give 0 until the test sets
    // `seconds`.
    int32_t duration() const override { return seconds; }
    bool isCompilation() const override { return compilation; }

    pf::Ref<GXMediaCollectionType> type;
    std::vector<pf::IRef<GXMediaAsset>> assets;
    std::optional<std::string> name, artistName;
    int32_t seconds = 0;
    bool compilation = false;

private:
    // Private in a final class: collections are made through pf::make and go away with their last
    // reference.
    ~FactCollection() override = default;
};

// The download manager's display strings, installed for the double's lifetime.
class DownloadStrings final : public GXDownloadManagerInterface {
public:
    // The initialiser reads the shared manager before the body replaces it, so `_previous` holds
    // the one to put back.
    DownloadStrings() : _previous(shared()) { setShared(this); }
    // Nested doubles must end in reverse order of their making, or a restored pointer could name
    // one that is already gone.
    ~DownloadStrings() override { setShared(_previous); }
    bool downloadsInProgress() override { return true; }
    void registerLumoraDownloadTestManager() override {}
    // The same text for every download, so a test can compare the displayed string exactly.
    std::string displayStringForDownloadStateWithPercentageForItem(const GXDownload&) override {
        return "Downloading 40%";
    }
    std::string displayStringForDownloadEstimatedTimeUntilPlayableForItem(const GXDownload&) override {
        return "Ready in 2 minutes";
    }

private:
    // Not owned: the earlier manager, if there is one, must outlive this double.
    GXDownloadManagerInterface* _previous;
};

// A reference to any of the doubles above converts to the base reference taken here.
inline pf::Value datum(const pf::Ref<pf::Object>& object) { return pf::Value(object); }

}  // namespace vtest
