/*
 * Presents the entries of a video's dictionary as typed properties. The getters look up a string
 * key on each call and keep no copy, so a later change to the dictionary shows at once. Numbers
 * may be stored as numbers or as text, and the getters for duration and views accept both.
 */
#include "youtube/WQUYTMediaAsset.h"

#include "media/model/GXMediaType.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/videoservice/YTVideo.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "youtube/GXThemeInfoYTAdditions.h"

WQUYTMediaAsset::WQUYTMediaAsset(pf::IRef<GXMediaProvider> provider) : GXXMLMediaAsset(std::move(provider)) {
    // Without a registered merchant the key stays unset.
    if (auto merchant = KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier("internet-youtube"))
        setObjectForKey(pf::Value(pf::Ref<pf::Object>(merchant)), "merchant");
}

pf::Ref<GXMediaType> WQUYTMediaAsset::mediaType() const { return GXMediaType::ytVideo(); }

int32_t WQUYTMediaAsset::duration() const {
    pf::Value stored = value("duration");
    if (stored.isNumber()) return int32_t(stored.intValue());
    // std::stol throws on text with no leading number or one out of range; both end as 0. "213"
    // gives 213.
    try {
        return stored.isString() ? int32_t(std::stol(stored.stringValue())) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<std::string> WQUYTMediaAsset::category() const {
    auto key = string("category");
    if (!key) return std::nullopt;
    return GXLocalizedString(*key);
}

pf::Value WQUYTMediaAsset::viewCount() const {
    pf::Value stored = value("viewCount");
    if (stored.isNull()) return {};
    // Unlike std::stol, strtoll does not throw: text without a number counts as 0 and is formatted
    // as such, while a missing entry stays null.
    int64_t count = stored.isString() ? std::strtoll(stored.stringValue().c_str(), nullptr, 10) : stored.intValue();
    return ytFormattedTotalResults(count);
}

bool WQUYTMediaAsset::isInappropriate() const { return value("inappropriate").boolValue(); }

void WQUYTMediaAsset::numberOfLikesNumberOfDislikes(int64_t* likes, int64_t* dislikes) const {
    pf::Ref<YTVideo> video = ytVideo();
    // Either pointer may be null when the caller wants just one count.
    if (likes) *likes = video ? video->numLikes() : 0;
    if (dislikes) *dislikes = video ? video->numDislikes() : 0;
}

pf::Value WQUYTMediaAsset::objectForKey(const std::string& key) const {
    if (key.empty()) return {};
    return value(key);
}

pf::Ref<YTVideo> WQUYTMediaAsset::ytVideo() const { return value("ytVideo").objectValueAs<YTVideo>(); }
