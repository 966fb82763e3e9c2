#pragma once

#include "media/model/GXChapterGroupProvider.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXXMLMediaAsset.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "platform/base/Date.h"
#include "platform/base/Value.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXChapter;
class GXChapterGroup;
class GXMerchant;
class KRXFeedDocument;
class KRXFeedVideoAssetElement;
class KRXInterstitialGroup;
class KRXURLDocument;
class KRXVideoAssetUpdater;

// Posted (object: the asset) when the asset's chapter groups have been fetched or one of them
// was replaced by a fresher copy.
inline constexpr const char* EventMediaAssetChapterGroupsChanged = "EventMediaAssetChapterGroupsChanged";

// The asset of a video a channel offers, from a page's video element or a script's dictionary.
// Live and event streams bring chapter groups and ad breaks in documents of their own, which are
// fetched each time the asset is resolved for playback; groups with a refresh interval are kept
// fresh by an updater for as long as the asset lives. Made, resolved and read on the main thread;
// the base dictionary may be read anywhere.
class KRXVideoAsset : public GXXMLMediaAsset,
                      public GXMediaAssetDerivesMediaURL,
                      public GXChapterGroupProvider,
                      public KRXInterstitialGroupProvider {
public:
    explicit KRXVideoAsset(const pf::Ref<KRXFeedVideoAssetElement>& element);
    explicit KRXVideoAsset(const pf::Value& dictionary);

    // The sources: the script's dictionary, or the page element and the page that holds it.
    const pf::Value& originalPlist() const { return _data; }
    pf::Ref<KRXFeedVideoAssetElement> feedElement() const;
    void setFeedElement(pf::Ref<KRXFeedVideoAssetElement> element);
    const pf::Ref<KRXFeedDocument>& feedDocument() const { return _feedDocument; }

    // The channel; setting it also changes the dictionary's "merchant".
    pf::Ref<GXMerchant> channelMerchant() const;
    void setMerchant(pf::Ref<GXMerchant> merchant);

    std::optional<pf::Date> eventStart() const;
    void setEventStart(std::optional<pf::Date> date);
    bool startFromStartDate() const;
    void setStartFromStartDate(bool fromStart);
    // The resume position without ads, in seconds.
    std::optional<double> bookmarkNetTime() const;
    void setBookmarkNetTime(std::optional<double> seconds);
    // The ad breaks, once a resolution has fetched them.
    pf::Ref<KRXInterstitialGroup> interstitialGroup() const;
    std::optional<bool> shouldShowTrackPopup() const override;
    void setShouldShowTrackPopup(bool show);
    // The refresher of the chapter groups, while one is needed.
    pf::Ref<KRXVideoAssetUpdater> updater() const;

    // Texts and pictures prefer the chapter being played.
    std::optional<std::string> title() const override;
    std::optional<std::string> mediaDescription() const override;
    pf::IRef<GXImageProxy> imageProxy() const override;
    // The page element's floating button sets.
    pf::Value floatingButtonSets() const override;
    pf::Value rating() const override;
    pf::Value infoOverlayDescriptionAttributes() const override;
    bool isScrubbable() const override;
    std::optional<pf::Date> startDate() const override;

    // GXChapterGroupProvider
    int32_t chapterGroupCount() const override;
    bool hasChapterGroupAtIndex(int32_t index) const override;
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int32_t index) const override;
    std::vector<pf::Ref<GXChapterGroup>> chapterGroups() const override;
    // Replaces the first group of the same name, or appends; then tells observers.
    void addOrReplaceChapterGroup(const pf::Ref<GXChapterGroup>& group);

    // KRXInterstitialGroupProvider, answered from the ad breaks (none before they are fetched).
    std::vector<double> interstitials() const override;
    std::vector<KRXInterstitialRange> collapsedInterstitials() const override;
    double grossTimeForNetTime(double netTime) const override;
    double netTimeForGrossTime(double grossTime) const override;
    pf::Value netTimeChapters() const override;
    void setNetTimeChapters(pf::Value chapters) override;

    // GXMediaAssetDerivesMediaURL: decorates the media URL when that was left for now, then
    // fetches the required event groups (any failure fails with error 361) and the optional
    // ones. The completion runs on the main queue.
    void resolveMediaURL(Completion completion) override;

protected:
    ~KRXVideoAsset() override;

private:
    struct Resolution;
    using FetchCompletion = std::function<void(pf::Ref<pf::Error> error)>;

    void setMediaURLForURL(const std::optional<std::string>& url);
    void resolveEventGroups(Completion completion);
    void _fetchEventGroupsIgnoreErrorsCompletionHandler(std::shared_ptr<Resolution> resolution,
                                                        std::deque<std::string> urls, bool ignoreErrors,
                                                        FetchCompletion completion);
    pf::Ref<pf::Error> _processLoadedEventGroupDocument(const KRXURLDocument& document,
                                                        Resolution& resolution);
    void finishResolution(const Resolution& resolution);
    std::pair<std::vector<std::string>, std::vector<std::string>> eventGroupURLs() const;
    pf::Ref<GXChapter> _currentlyPlayingChapter() const;
    pf::Value mediaAssetEntry(const char* key) const;

    mutable std::mutex _fieldsLock;
    pf::Value _data;
    pf::Ref<KRXFeedVideoAssetElement> _feedElement;
    pf::Ref<KRXFeedDocument> _feedDocument;
    pf::Ref<GXMerchant> _merchant;
    std::optional<pf::Date> _eventStart;
    bool _startFromStartDate = false;
    std::vector<pf::Ref<GXChapterGroup>> _chapterGroups;
    pf::Ref<KRXInterstitialGroup> _interstitials;
    std::optional<double> _bookmarkNetTime;
    bool _shouldShowTrackPopup = true;
    pf::Ref<KRXVideoAssetUpdater> _updater;
    // The page's media URL, decorated at resolution when construction ran on the main thread
    // (where the channel's decoration may not be waited for).
    std::optional<std::string> _undecoratedMediaURL;
};
