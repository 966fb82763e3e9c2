#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/videoservice/YTServiceCall.h"
#include "platform/videoservice/YTVideo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class YTSearchRequest;


// The standard feeds of the service.
inline constexpr const char* kStandardFeedTypeRecentlyFeatured = "featured";
inline constexpr const char* kStandardFeedTypeMostViewed = "most-viewed";
inline constexpr const char* kStandardFeedTypeTopRated = "top-rated";

// Told of a search's outcome on the main thread, once per search, unless the search was cancelled.
class YTSearchRequestDelegate {
public:
    virtual ~YTSearchRequestDelegate() = default;
    // `videosRemaining`: how many results follow this page.
    virtual void searchRequestReceivedVideosStartIndexVideosRemaining(YTSearchRequest* request,
                                                                      const std::vector<pf::Ref<YTVideo>>& videos,
                                                                      uint32_t startIndex, uint32_t videosRemaining) = 0;
    virtual void searchRequestDidFailWithError(YTSearchRequest* request, const pf::Ref<pf::Error>& error) = 0;
};

// Pages of videos from the service. Start indexes are 1-based; a maximum of 0 leaves the page's
// size to the service. A new search replaces the one in flight.
class YTSearchRequest final : public pf::Object {
public:
    using Delegate = pf::IWeak<YTSearchRequestDelegate>;

    void searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
        const std::string& type, uint32_t startIndex, uint32_t maxResults,
        const std::optional<std::string>& timeQualifier, Delegate delegate);
    void searchForRecentVideosStartingAtIndexMaxResultsWithDelegate(uint32_t startIndex, uint32_t maxResults,
                                                                    Delegate delegate);
    void searchForFavoriteVideosStartingAtIndexMaxResultsWithDelegate(uint32_t startIndex, uint32_t maxResults,
                                                                      Delegate delegate);
    void searchForMyVideosStartingAtIndexMaxResultsWithDelegate(uint32_t startIndex, uint32_t maxResults,
                                                                Delegate delegate);
    void searchForVideosFromWatchLaterPlaylistStartingAtIndexMaxResultsWithDelegate(uint32_t startIndex,
                                                                                    uint32_t maxResults,
                                                                                    Delegate delegate);
    // A playlist's videos; `authenticationRequired` asks for the account's token (the account's
    // own playlists).
    void searchForVideosWithFeedURLBaseStartingAtIndexMaxResultsWithTimeQualifierWithFormatFilterAuthenticationRequiredWithDelegate(
        const std::string& feedURL, uint32_t startIndex, uint32_t maxResults,
        const std::optional<std::string>& timeQualifier, int32_t formatFilter, bool authenticationRequired,
        Delegate delegate);
    void searchForVideosByAuthorStartingAtIndexMaxResultsWithDelegate(const std::string& author, uint32_t startIndex,
                                                                      uint32_t maxResults, Delegate delegate);
    void searchForVideosMatchingStringStartingAtIndexMaxResultsWithDelegate(const std::string& term,
                                                                            uint32_t startIndex, uint32_t maxResults,
                                                                            Delegate delegate);
    void searchForVideosRelatedToVideoStartingAtIndexMaxResultsWithDelegate(const pf::Ref<YTVideo>& video,
                                                                            uint32_t startIndex, uint32_t maxResults,
                                                                            Delegate delegate);
    void searchForVideosWithIDsWithDelegate(const std::vector<std::string>& ids, Delegate delegate);

    Delegate delegate() const { return _delegate; }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    // Drops the search in flight; its delegate hears nothing of it.
    void cancel();

    ~YTSearchRequest() override;

private:
    void search(const std::string& path, std::vector<std::pair<std::string, std::string>> parameters,
                Delegate delegate);

    Delegate _delegate;
    pf::Ref<YTServiceCall> _call;
};
