#include "channels/script/KRXAppAVAsset.h"

#include "channels/markupapps/LKImageElementImageConversion.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/base/UUID.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "platform/store/QVDevice.h"
#include "platform/foundation/Clock.h"

#include <cmath>

namespace {

constexpr const char* kDefaultServiceID = "com.zelto.vimmera.provider.lumora.extras";

std::optional<std::string> textOf(const pf::Ref<LKViewElement>& element) {
    if (!element) return std::nullopt;
    return element->textContent();
}

std::optional<std::string> nonEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

KRXAppAVAsset::KRXAppAVAsset(pf::Ref<LKMediaElement> avElement)
    : GXBaseMediaAsset(nullptr), _avElement(std::move(avElement)) {
    if (!_avElement || !isVideo()) return;
    // Scenes are the timeline of type 1.
    for (const auto& timeline : _avElement->elementsForProperty("timelines")) {
        auto scenes = pf::dynamicCast<LKTimelineElement>(timeline);
        if (scenes && scenes->stringForProperty("timelineType") == "1") {
            _scenesTimeline = scenes.get();
            break;
        }
    }
}

KRXAppAVAsset::~KRXAppAVAsset() = default;

bool KRXAppAVAsset::isVideo() const {
    return _avElement && (_avElement->isKindOfClass(LKVideoElement::elementClass()) || _avElement->elementType() == 150);
}

pf::Ref<LKLockupElement> KRXAppAVAsset::lockupElement() const {
    pf::Ref<LKViewElement> related = _avElement ? _avElement->elementForProperty("relatedContent") : nullptr;
    if (!related) return nullptr;
    if (auto lockup = pf::dynamicCast<LKLockupElement>(related)) return lockup;
    // The related-content element of a document holds the lockup it names.
    for (const auto& child : related->children())
        if (auto lockup = pf::dynamicCast<LKLockupElement>(child)) return lockup;
    return nullptr;
}

pf::Ref<LKTimelineElement> KRXAppAVAsset::scenesTimeline() const { return _scenesTimeline.strongRef(); }

std::optional<std::string> KRXAppAVAsset::sceneTitle() const {
    std::lock_guard lock(_lock);
    return _sceneTitle;
}

void KRXAppAVAsset::setSceneTitle(std::optional<std::string> text) {
    std::lock_guard lock(_lock);
    _sceneTitle = std::move(text);
}

void KRXAppAVAsset::setSceneSummary(std::optional<std::string> text) {
    std::lock_guard lock(_lock);
    _sceneSummary = std::move(text);
}

std::optional<std::string> KRXAppAVAsset::sceneDescription() const {
    std::lock_guard lock(_lock);
    return _sceneDescription;
}

void KRXAppAVAsset::setSceneDescription(std::optional<std::string> text) {
    std::lock_guard lock(_lock);
    _sceneDescription = std::move(text);
}

std::optional<std::string> KRXAppAVAsset::sceneImageURL() const {
    std::lock_guard lock(_lock);
    return _sceneImageURL;
}

void KRXAppAVAsset::setSceneImageURL(std::optional<std::string> url) {
    std::lock_guard lock(_lock);
    _sceneImageURL = std::move(url);
}

std::optional<std::string> KRXAppAVAsset::assetID() const {
    std::lock_guard lock(_lock);
    if (!_identifier) {
        std::string element = _avElement ? _avElement->elementID() : std::string();
        _identifier = element.empty() ? pf::UUID::random().UUIDString() : element;
    }
    return _identifier;
}

std::optional<std::string> KRXAppAVAsset::title() const {
    auto lockup = lockupElement();
    return lockup ? textOf(lockup->elementForProperty("title")) : std::nullopt;
}

std::optional<std::string> KRXAppAVAsset::sceneSummary() const {
    {
        std::lock_guard lock(_lock);
        if (_sceneSummary) return _sceneSummary;
    }
    auto lockup = lockupElement();
    return lockup ? textOf(lockup->elementForProperty("subtitle")) : std::nullopt;
}

std::optional<std::string> KRXAppAVAsset::mediaDescription() const {
    if (auto scene = sceneDescription()) return scene;
    auto lockup = lockupElement();
    return lockup ? textOf(lockup->elementForProperty("descriptionText")) : std::nullopt;
}

std::optional<std::string> KRXAppAVAsset::mediaURL() const {
    if (!_avElement) return std::nullopt;
    pf::URL url = _avElement->url();
    return url ? std::optional(url.absoluteString()) : std::nullopt;
}

std::optional<std::string> KRXAppAVAsset::imageURL() const {
    if (auto scene = sceneImageURL()) return scene;
    auto lockup = lockupElement();
    auto image = lockup ? pf::dynamicCast<LKImageElement>(lockup->elementForProperty("image")) : nullptr;
    if (!image || !image->url()) return std::nullopt;
    return image->url().absoluteString();
}

pf::IRef<GXImageProxy> KRXAppAVAsset::imageProxy() const {
    auto lockup = lockupElement();
    auto image = lockup ? pf::dynamicCast<LKImageElement>(lockup->elementForProperty("image")) : nullptr;
    if (!image) return nullptr;
    pf::IRef<GXImageProxy> proxy;
    toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, nullptr, &proxy, nullptr, nullptr);
    return proxy;
}

bool KRXAppAVAsset::hasCoverArt() const {
    auto lockup = lockupElement();
    return lockup && pf::dynamicCast<LKImageElement>(lockup->elementForProperty("image"));
}

pf::Ref<GXMediaType> KRXAppAVAsset::mediaType() const {
    if (!isVideo()) return GXMediaType::song();
    const bool purchased = _avElement->valueForProperty("type").intValue() == 1 ||
                           !_avElement->attributeValueForName("actionParams").value_or("").empty();
    return purchased ? GXMediaType::movie() : GXMediaType::streamingVideo();
}

bool KRXAppAVAsset::hasVideoContent() const { return isVideo(); }

pf::Value KRXAppAVAsset::playbackMetadata() const {
    pf::Ref<QVDevice> device = QVDevice::currentDevice();
    std::string agent = device ? device->userAgent() : std::string();
    if (agent.empty()) return {};
    return pf::Value::dictionary(
        {{GXMediaAssetMetadataHTTPHeaders, pf::Value::dictionary({{"User-Agent", agent}})}});
}

std::optional<std::string> KRXAppAVAsset::serviceID() const {
    std::string service = _avElement ? _avElement->stringForProperty("serviceID") : std::string();
    return service.empty() ? kDefaultServiceID : service;
}

int32_t KRXAppAVAsset::duration() const {
    double seconds = _avElement ? _avElement->numberForProperty("duration") : 0;
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return seconds >= double(INT32_MAX) ? INT32_MAX : int32_t(seconds);
}

pf::Ref<KRXBookmark> KRXAppAVAsset::_assetBookmark() const {
    std::lock_guard lock(_lock);
    if (_bookmark || !_avElement) return _bookmark;
    std::optional<std::string> identifier = nonEmpty(_avElement->attributeValueForName("bookmarkID").value_or(""));
    if (!identifier) return nullptr;
    auto key = pf::make<KRXBookmarkKey>(*identifier, kKRXDataTypeVideoExtras);
    pf::Ref<KRXBookmark> stored = KRXBookmarkService::sharedInstance()->bookmarkForKey(key);
    _bookmark = stored ? stored->copy() : nullptr;
    return _bookmark;
}

pf::Ref<KRXBookmark> KRXAppAVAsset::bookmark() const { return _assetBookmark(); }

void KRXAppAVAsset::_updateBookmark(const pf::Ref<KRXBookmark>& bookmark) const {
    bookmark->setBookmarkTimestamp(pf::Clock::currentDate());
    // The service keeps what it is given: hand it a copy, so later changes here count only once
    // they are stored again.
    KRXBookmarkService::sharedInstance()->updateBookmark(bookmark->copy());
}

uint32_t KRXAppAVAsset::bookmarkTimeInMS() const {
    pf::Ref<KRXBookmark> mark = _assetBookmark();
    if (!mark) return 0;
    double ms = mark->bookmarkTime() * 1000.0;
    return ms >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(ms);
}

void KRXAppAVAsset::setBookmarkTimeInMS(uint32_t ms) {
    pf::Ref<KRXBookmark> mark = _assetBookmark();
    if (!mark) return;
    double duration = this->duration();
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    if (pf::Ref<GXMediaPlayer> player = manager ? manager->activePlayer() : nullptr)
        if (player->media().object().get() == static_cast<const pf::Object*>(this)) duration = player->duration();
    const double threshold =
        GXMediaUtilities::playedThresholdForMediaTypeDuration(GXMediaType::movie().get(), duration);
    mark->setBookmarkTime(double(ms) >= threshold * 1000.0 ? 0.0 : double(ms / 1000));
    _updateBookmark(mark);
}

void KRXAppAVAsset::setHasBeenPlayed(bool played) {
    pf::Ref<KRXBookmark> mark = _assetBookmark();
    if (!mark) return;
    mark->setHasBeenPlayed(played);
    _updateBookmark(mark);
}

void KRXAppAVAsset::resolveMediaURL(Completion completion) {
    KRXBookmarkService::sharedInstance()->synchronizeWithCompletion([completion] {
        if (completion) completion(nullptr);
    });
}
