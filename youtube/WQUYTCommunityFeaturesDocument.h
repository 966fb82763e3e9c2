/*
 * Gives account actions a common course, with subclasses that differ in the request they send. The
 * base class owns the post and receives its result, so a subclass only has to override
 * _loadRequest and call one method of request().
 */
#pragma once

#include "platform/videoservice/YTAuthenticatedAccountPost.h"
#include "youtube/WQUYTDocument.h"

class WQUYTMediaAsset;

// Posted (object: the document) when adding or removing a favourite succeeded.
inline constexpr const char* YTFavoriteWasChangedNotification = "YTFavoriteWasChangedNotification";

// One account action on a video: a rating, a complaint, or adding or removing a favourite.
class WQUYTCommunityFeaturesDocument : public WQUYTDocument,
                                       public YTAuthenticatedAccountPostDelegate,
                                       public WQUYTDocumentLoaderDelegate {
public:
    // className is kept as a pointer, not copied, so its text must outlive the document; the
    // subclasses pass string literals.
    WQUYTCommunityFeaturesDocument(pf::Ref<WQUYTMediaAsset> asset, const char* className);
    ~WQUYTCommunityFeaturesDocument() override;

    const pf::Ref<WQUYTMediaAsset>& asset() const { return _asset; }
    // The service's video of the asset.
    pf::Ref<YTVideo> video() const;
    const pf::Ref<YTAuthenticatedAccountPost>& request() const { return _request; }

    // Ends the document for every outcome but an added favourite, which waits for
    // documentLoaderDidLoadDocument.
    void YTAuthenticatedAccountPostDidFinishWithTypeError(YTAuthenticatedAccountPost* post, int32_t type,
                                                           const pf::Ref<pf::Error>& error) override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

private:
    const char* _className;  // for the log lines
    // Changed in place after a favourite action, so other holders of the asset see the new state.
    pf::Ref<WQUYTMediaAsset> _asset;
    pf::Ref<YTAuthenticatedAccountPost> _request;
    // Used only to fetch the video again after a favourite was added.
    pf::Ref<WQUYTDocumentLoader> _documentLoader;
};

// The rating is fixed at construction; another rating takes another document.
class WQUYTRateDocument final : public WQUYTCommunityFeaturesDocument {
public:
    WQUYTRateDocument(pf::Ref<WQUYTMediaAsset> asset, bool like)
        : WQUYTCommunityFeaturesDocument(std::move(asset), "WQUYTRateDocument"), _like(like) {}
    bool like() const { return _like; }

protected:
    void _loadRequest() override { request()->setRatingForVideo(_like, video()); }

private:
    bool _like;
};

// Ends with its post: no favourite state is touched and no notification goes out.
class WQUYTFlagInappropriateDocument final : public WQUYTCommunityFeaturesDocument {
public:
    explicit WQUYTFlagInappropriateDocument(pf::Ref<WQUYTMediaAsset> asset)
        : WQUYTCommunityFeaturesDocument(std::move(asset), "WQUYTFlagInappropriateDocument") {}

protected:
    void _loadRequest() override { request()->fileComplaintForVideo(video()); }
};

// Sends an ID rather than a video, so unlike the other actions it has a fallback when the asset
// has no service video.
class WQUYTMarkFavoriteDocument final : public WQUYTCommunityFeaturesDocument {
public:
    explicit WQUYTMarkFavoriteDocument(pf::Ref<WQUYTMediaAsset> asset)
        : WQUYTCommunityFeaturesDocument(std::move(asset), "WQUYTMarkFavoriteDocument") {}

protected:
    void _loadRequest() override;
};

// On success the asset's flag is cleared at once, without asking the service again.
class WQUYTRemoveFavoriteDocument final : public WQUYTCommunityFeaturesDocument {
public:
    explicit WQUYTRemoveFavoriteDocument(pf::Ref<WQUYTMediaAsset> asset)
        : WQUYTCommunityFeaturesDocument(std::move(asset), "WQUYTRemoveFavoriteDocument") {}

protected:
    void _loadRequest() override { request()->removeVideoFromFavorites(video()); }
};
