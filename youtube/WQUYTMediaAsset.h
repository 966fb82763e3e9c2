#pragma once

#include "media/model/GXXMLMediaAsset.h"

#include <cstdint>

class YTVideo;

// A video of the channel as the lists, the players and the history know it: the dictionary a
// videos document fills from the service's video, plus whether it is one of the account's
// favourites.
class WQUYTMediaAsset final : public GXXMLMediaAsset {
public:
    // The channel passes no provider; the asset belongs to the "internet-youtube" merchant.
    explicit WQUYTMediaAsset(pf::IRef<GXMediaProvider> provider = nullptr);

    pf::Ref<GXMediaType> mediaType() const override;
    // Whole seconds; 0 when unknown.
    int32_t duration() const override;
    std::optional<std::string> authorName() const override { return string("name"); }
    std::optional<pf::Date> datePublished() const override { return date("published"); }
    std::optional<std::string> keywords() const override { return string("keywords"); }
    // The category's text in the box's language.
    std::optional<std::string> category() const override;
    // The number of views with grouping separators ("1,234,567"); null when unknown.
    pf::Value viewCount() const override;
    bool isInappropriate() const;
    // Writes the video's likes and dislikes into those given; 0 without a video.
    void numberOfLikesNumberOfDislikes(int64_t* likes, int64_t* dislikes) const;
    // Null for an empty key.
    pf::Value objectForKey(const std::string& key) const;
    // The service's video the asset was made from, kept for later requests.
    pf::Ref<YTVideo> ytVideo() const;

    bool isFavorite() const { return _isFavorite; }
    void setIsFavorite(bool isFavorite) { _isFavorite = isFavorite; }

private:
    ~WQUYTMediaAsset() override = default;

    bool _isFavorite = false;
};
