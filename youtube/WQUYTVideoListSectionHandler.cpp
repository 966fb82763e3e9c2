/*
 * Turns the sections of a video feed into rows and ties them to playback. Index paths are resolved
 * through assetsSection and assetAt, which answer null for whatever is out of reach, so the row
 * methods need only one test. Choosing a row stores its section number as the playback context;
 * playingSection reads it back when the player wants more videos, when a page arrives or fails,
 * and when playback ends. The list data source is held weakly and the playback aspect strongly,
 * with the aspect pointing back through a weak delegate.
 */
#include "youtube/WQUYTVideoListSectionHandler.h"

#include "media/images/GXURLImageProxy.h"
#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXComboMenuItemLayer.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTListDataSourceAspect.h"

namespace {

constexpr float kLikesBadgePointSize = 18;
constexpr int kLightFontStyle = 1;
constexpr int kTruncateTail = 3;

// Keeps the order of the page and leaves out whatever is not a WQUYTMediaAsset; a page without
// videos gives an empty vector.
std::vector<pf::Ref<WQUYTMediaAsset>> videosOf(const WQUYTAssetsInfo& info) {
    std::vector<pf::Ref<WQUYTMediaAsset>> videos;
    for (const auto& asset : info.assets())
        if (auto video = pf::dynamicCast<WQUYTMediaAsset>(asset)) videos.push_back(video);
    return videos;
}

}  // namespace

WQUYTVideoListSectionHandler::WQUYTVideoListSectionHandler(
    const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect, pf::Ref<WQUYTVideoPlaybackAspect> videoPlaybackAspect)
    : _listDataSourceAspect(listDataSourceAspect), _videoPlaybackAspect(std::move(videoPlaybackAspect)) {
    // The playback aspect may be null: rows and previews are still built, but choosing a row then
    // plays nothing.
    if (_videoPlaybackAspect)
        _videoPlaybackAspect->setDelegate(pf::IWeak<WQUYTVideoPlaybackAspectDelegate>(this));
}

// Null when the data source is gone, when the number is out of range (with 3 sections, both -1 and
// 3) or when the section is of another type. The pointer is borrowed from the data source's list,
// so use it at once and do not store it.
WQUYTAssetsListSection* WQUYTVideoListSectionHandler::assetsSection(int32_t section) const {
    auto aspect = _listDataSourceAspect.strongRef();
    if (!aspect || section < 0 || size_t(section) >= aspect->sections().size()) return nullptr;
    return dynamic_cast<WQUYTAssetsListSection*>(aspect->sections()[size_t(section)].get());
}

// Null too for a section without an assets info and for an asset that is not a video.
pf::Ref<WQUYTMediaAsset> WQUYTVideoListSectionHandler::assetAt(const pf::IndexPath& path) const {
    WQUYTAssetsListSection* section = assetsSection(path.section());
    if (!section || !section->assetsInfo()) return nullptr;
    const auto& assets = section->assetsInfo()->assets();
    if (path.row() < 0 || size_t(path.row()) >= assets.size()) return nullptr;
    return pf::dynamicCast<WQUYTMediaAsset>(assets[size_t(path.row())]);
}

// Built on first use and then kept. Setting a null value brings these defaults back at the next
// call, because null is what marks them as not built.
const pf::Value& WQUYTVideoListSectionHandler::likesBadgeTextAttributes() {
    if (_likesBadgeTextAttributes.isNull())
        _likesBadgeTextAttributes =
            GXTextAttributesForFontStyle(kLikesBadgePointSize, kLightFontStyle, GXColorGray40(), 0, kTruncateTail);
    return _likesBadgeTextAttributes;
}

pf::Ref<GXControl> WQUYTVideoListSectionHandler::itemForIndex(const pf::IndexPath& path) {
    pf::Ref<WQUYTMediaAsset> asset = assetAt(path);
    if (!asset) return nullptr;
    auto row = pf::make<GXComboMenuItemLayer>();
    row->setTitle(asset->title());
    row->setSubtitle(asset->authorName());
    row->setLeftText(timeStringForSeconds(double(asset->duration())));
    pf::Value views = asset->viewCount();
    std::string viewText = views.isString() ? views.stringValue() : "";
    // The count is text, so the singular form is picked by comparing with the string "1"; a count
    // that is not a string leaves the number blank and takes the plural form.
    row->setMiddleText(pf::format(GXLocalizedString(viewText == "1" ? "AssetViewFormat" : "AssetViewsFormat"), viewText));
    pf::Value thumbnail = asset->objectForKey("thumbnailURL");
    if (thumbnail.isString()) {
        auto proxy = GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(thumbnail.stringValue()));
        proxy->setDefaultImage(ytPlaceHolderImage());
        row->setThumbnailImageProxy(pf::IRef<GXImageProxy>(proxy));
    }
    row->setThumbnailLayerAspectRatio(kThumbnailAspectRatio);
    // With no shared badge maker the row goes without a badge.
    if (GXLikesBadgeMakerInterface* badges = GXLikesBadgeMakerInterface::shared()) {
        int64_t likes = 0, dislikes = 0;
        asset->numberOfLikesNumberOfDislikes(&likes, &dislikes);
        row->setBottomRightControl(badges->badgeWithLikesTextAttributesImageAlpha(
            likes, dislikes, likesBadgeTextAttributes(), kLikesBadgeImageAlpha));
    }
    return row;
}

std::optional<std::string> WQUYTVideoListSectionHandler::itemIDForIndex(const pf::IndexPath& path) {
    pf::Ref<WQUYTMediaAsset> asset = assetAt(path);
    return asset ? asset->assetID() : std::nullopt;
}

std::optional<float> WQUYTVideoListSectionHandler::itemHeightForIndex(const pf::IndexPath&) {
    return GXThemeInfo::sharedTheme()->comboRowHeight();
}

pf::Ref<GXControl> WQUYTVideoListSectionHandler::previewForIndexDefer(const pf::IndexPath& path, bool*) {
    pf::Ref<WQUYTMediaAsset> asset = assetAt(path);
    if (!asset) return nullptr;
    auto preview = pf::make<GXMetadataPreviewControl>();
    preview->setAsset(asset);
    preview->setShowsMetadataImmediately(true);
    preview->setDeletterboxAssetArtwork(true);
    return preview;
}

// Answers true even when there is nothing to play.
bool WQUYTVideoListSectionHandler::itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t, bool*) {
    WQUYTAssetsListSection* section = assetsSection(path.section());
    pf::Ref<WQUYTMediaAsset> asset = assetAt(path);
    if (!section || !asset || !_videoPlaybackAspect) return true;
    // This has to stay a number: playingSection takes any other kind of value as playback that did
    // not start from a section.
    pf::Value context(int64_t(path.section()));
    // A playlist section hands over all its loaded videos, and moreAssetsAvailableForSection adds
    // later pages to them; any other section plays just the chosen video.
    if (section->treatAsPlaylist())
        _videoPlaybackAspect->playbackAssetAtIndexInPlaylistContext(path.row(), videosOf(*section->assetsInfo()),
                                                                    std::move(context));
    else
        _videoPlaybackAspect->playbackAssetContext(asset, std::move(context));
    return true;
}

// Empty once playback has finished, since the aspect resets its context to a null value at that
// point.
std::optional<int32_t> WQUYTVideoListSectionHandler::playingSection() const {
    if (!_videoPlaybackAspect) return std::nullopt;
    const pf::Value& context = _videoPlaybackAspect->context();
    if (!context.isNumber()) return std::nullopt;
    return int32_t(context.intValue());
}

bool WQUYTVideoListSectionHandler::isPlaylistSection(int32_t section) const {
    WQUYTAssetsListSection* found = assetsSection(section);
    return found && found->treatAsPlaylist();
}

// False tells the aspect that its list is complete. A single video from an ordinary section gets
// that answer too, because isPlaylistSection turns it away.
bool WQUYTVideoListSectionHandler::loadMoreAssetsForVideoPlaybackAspect(WQUYTVideoPlaybackAspect&) {
    std::optional<int32_t> section = playingSection();
    auto aspect = _listDataSourceAspect.strongRef();
    if (!section || !aspect || !isPlaylistSection(*section)) return false;
    return aspect->loadMoreItemsForSection(*section);
}

void WQUYTVideoListSectionHandler::moreAssetsAvailableForSection(WQUYTAssetsInfo* info, int32_t section) {
    if (!info || !_videoPlaybackAspect || !isPlaylistSection(section)) return;
    // Only pages of the section being played may reach the player: while section 2 plays, a page
    // for section 1 stops here.
    if (!_videoPlaybackAspect->currentAsset() || playingSection() != section) return;
    _videoPlaybackAspect->appendAssets(videosOf(*info));
}

bool WQUYTVideoListSectionHandler::moreAssetsFailedForSection(const pf::Error*, int32_t section) {
    if (!_videoPlaybackAspect) return false;
    // Playback is given up only when it has run out of videos and waits for this very section; a
    // video that is still playing goes on.
    if (_videoPlaybackAspect->isWaitingForMoreAssets() && playingSection() == section)
        _videoPlaybackAspect->abandonYTPlayback();
    // While something still plays the list says nothing; after abandoning it shows the error.
    return bool(_videoPlaybackAspect->currentAsset());
}

void WQUYTVideoListSectionHandler::playbackWillEndForVideoPlaybackAspectError(WQUYTVideoPlaybackAspect& aspect,
                                                                             const pf::Error*) {
    // Relies on the aspect calling this before it clears its memento and context, as both are read
    // here.
    pf::Ref<WQUYTMediaAsset> played = aspect.currentAsset();
    std::optional<int32_t> section = playingSection();
    WQUYTAssetsListSection* found = section ? assetsSection(*section) : nullptr;
    auto listAspect = _listDataSourceAspect.strongRef();
    if (!played || !found || !found->assetsInfo() || !listAspect) return;
    const auto& assets = found->assetsInfo()->assets();
    for (size_t row = 0; row < assets.size(); ++row) {
        // Matched by object, not by ID: if the section no longer holds the very object given to
        // the player, the selection stays where it is.
        if (assets[row].get() != played.get()) continue;
        listAspect->selectItemAtIndex(*pf::IndexPath::make(*section, int32_t(row)));
        return;
    }
}
