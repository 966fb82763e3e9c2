#include "channels/script/KRXFeedMerchantPlayerDelegate.h"

#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "media/model/GXChapter.h"
#include "media/model/GXChapterUtilities.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "platform/base/Date.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXSubtitleOption.h"

#include <mutex>

namespace {

// The player's names of the events a script may veto; it gets the same strings.
bool isScriptEvent(const std::string& event) {
    static const std::set<std::string> events = {"FFwd", "Pause", "Play", "Rew", "SkipBack", "SkipFwd"};
    return events.count(event) != 0;
}

// What the script is told of a track: the platform's renditions say everything, the picker's own
// options only their language and text.
struct TrackDescription {
    std::string bcp47;
    std::string title;
    std::string identifier;
    bool forced = false;
    bool sdh = false;
};

TrackDescription describeTrack(const pf::Object* option) {
    TrackDescription track;
    if (auto* rendition = dynamic_cast<const PFMediaSelectionOption*>(option)) {
        track.bcp47 = rendition->extendedLanguageTag();
        track.title = rendition->displayName();
        track.identifier = rendition->displayName();
        track.forced = rendition->hasMediaCharacteristic(PFMediaCharacteristicContainsOnlyForcedSubtitles);
        track.sdh = rendition->hasMediaCharacteristic(PFMediaCharacteristicTranscribesSpokenDialogForAccessibility) &&
                    rendition->hasMediaCharacteristic(PFMediaCharacteristicDescribesMusicAndSoundForAccessibility);
    } else if (auto* audio = dynamic_cast<const KRXAudioOption*>(option)) {
        // The player's options wrap the renditions they play: the script learns the rendition's
        // whole language tag, the one its subtitle filter is given back, under the option's text.
        if (const auto& rendition = audio->mediaSelectionOption()) track = describeTrack(rendition.get());
        else track.bcp47 = audio->languageCodeFromLocale().value_or("");
        track.title = audio->localizedDisplayString();
    } else if (auto* subtitle = dynamic_cast<const KRXSubtitleOption*>(option)) {
        const auto& rendition = subtitle->mediaSelectionOption();
        if (rendition && !subtitle->isOff()) track = describeTrack(rendition.get());
        else track.bcp47 = subtitle->languageCodeBCP().value_or("");
        track.title = subtitle->localizedDisplayString();
    }
    return track;
}

}  // namespace

// The newest time not yet handed to the script; while one is set, a call is queued that will take it.
struct KRXFeedMerchantPlayerDelegate::PendingTime {
    std::mutex lock;
    std::optional<double> seconds;
};

const std::set<std::string>& KRXFeedMerchantPlayerDelegate::watchedFunctions() {
    static const std::set<std::string> paths = {kWillSeekToTimeFunction, kShouldHandleEventFunction,
                                                kTimeDidChangeFunction, kDateDidChangeFunction};
    return paths;
}

KRXFeedMerchantPlayerDelegate::KRXFeedMerchantPlayerDelegate(const pf::Ref<KRXFeedMerchant>& merchant)
    : _merchant(merchant), _pendingTime(std::make_shared<PendingTime>()) {
    if (pf::Ref<KRXJSContext> context = merchant ? merchant->javaScriptContext() : nullptr) {
        pf::Weak<KRXFeedMerchantPlayerDelegate> weakThis(this);
        context->pruneUndefinedFunctionsCompletionHandler(watchedFunctions(), [weakThis](std::set<std::string> defined) {
            if (pf::Ref<KRXFeedMerchantPlayerDelegate> self = weakThis.strongRef()) self->functionsDefined(std::move(defined));
        });
    }
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    using D = KRXFeedMerchantPlayerDelegate;
    center->addObserverSelectorNameObject(this, &D::highFrequencyProgressChanged,
                                          GXMediaPlayerHighFrequencyPlaybackProgressChanged, nullptr);
    center->addObserverSelectorNameObject(this, &D::selectedAudioOptionChanged, GXMediaPlayerSelectedAudioOptionChanged,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &D::selectedSubtitleOptionChanged,
                                          GXMediaPlayerSelectedSubtitleOptionChanged, nullptr);
}

KRXFeedMerchantPlayerDelegate::~KRXFeedMerchantPlayerDelegate() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXFeedMerchantPlayerDelegate::functionsDefined(std::set<std::string> defined) {
    _functions = std::move(defined);
    // Progress arrives often; it is only worth hearing when the script wants the date.
    if (_functions.count(kDateDidChangeFunction))
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXFeedMerchantPlayerDelegate::playbackProgressChanged, GXMPPlaybackProgressChanged, nullptr);
}

pf::Ref<KRXJSContext> KRXFeedMerchantPlayerDelegate::scriptContext() const {
    pf::Ref<KRXFeedMerchant> merchant = _merchant.strongRef();
    return merchant ? merchant->javaScriptContext() : nullptr;
}

std::optional<pf::Value> KRXFeedMerchantPlayerDelegate::callWatched(const char* path, pf::Value arguments) const {
    if (!_functions.count(path)) return std::nullopt;
    pf::Ref<KRXJSContext> context = scriptContext();
    if (!context) return std::nullopt;
    pf::Value result;
    if (!context->callSynchronousFunctionWithArgumentsReturnValue(path, arguments, &result)) return std::nullopt;
    return result;
}

std::optional<double> KRXFeedMerchantPlayerDelegate::playerWillSeekToTime(const pf::Ref<pf::Object>&, double seconds) {
    pf::Ref<KRXFeedMerchantPlayerDelegate> protect(this);
    std::optional<pf::Value> answer = callWatched(kWillSeekToTimeFunction, pf::Value::array({seconds}));
    // Anything but a number (no value, a text) leaves the seek where the user asked.
    if (!answer || !(answer->isInteger() || answer->isReal())) return seconds;
    return answer->doubleValue();
}

bool KRXFeedMerchantPlayerDelegate::playerShouldHandleEvent(const pf::Ref<pf::Object>&, const std::string& event,
                                                           double playerTime) {
    if (!isScriptEvent(event)) return true;
    pf::Ref<KRXFeedMerchantPlayerDelegate> protect(this);
    std::optional<pf::Value> answer = callWatched(kShouldHandleEventFunction, pf::Value::array({event, playerTime}));
    // Only an explicit false or 0 vetoes: a callback that returns nothing for an event lets it pass.
    if (!answer || !answer->isNumber()) return true;
    return answer->isBool() ? answer->boolValue() : answer->doubleValue() != 0;
}

void KRXFeedMerchantPlayerDelegate::playerTimeDidChange(double seconds) {
    if (!_functions.count(kTimeDidChangeFunction)) return;
    pf::Ref<KRXJSContext> context = scriptContext();
    if (!context) return;
    std::shared_ptr<PendingTime> pending = _pendingTime;
    {
        std::lock_guard guard(pending->lock);
        const bool queued = pending->seconds.has_value();
        pending->seconds = seconds;
        if (queued) return;
    }
    context->evaluateCompletionQueueCompletionHandler(
        [pending](JSContextRef js) {
            double time;
            {
                std::lock_guard guard(pending->lock);
                if (!pending->seconds) return;
                time = *pending->seconds;
                pending->seconds.reset();
            }
            JSValueRef exception = nullptr;
            KRXJSCallFunctionAtPath(js, kTimeDidChangeFunction, pf::Value::array({time}), nullptr, &exception);
            if (exception)
                if (pf::Ref<KRXJavaScriptContext> owner = KRXJavaScriptContext::contextFromJSContext(js))
                    owner->logException(js, exception);
        },
        nullptr,
        // A call the context dropped (it went first) must not hold every later time back.
        [pending](bool ran) {
            if (ran) return;
            std::lock_guard guard(pending->lock);
            pending->seconds.reset();
        });
}

void KRXFeedMerchantPlayerDelegate::playerDateDidChange(const pf::Date& date) {
    if (!_functions.count(kDateDidChangeFunction)) return;
    if (pf::Ref<KRXJSContext> context = scriptContext())
        context->callFunctionWithArguments(kDateDidChangeFunction, pf::Value::array({pf::Value(date)}));
}

void KRXFeedMerchantPlayerDelegate::highFrequencyProgressChanged(pf::Notification* notification) {
    if (auto* player = dynamic_cast<GXMediaPlayer*>(notification->object())) playerTimeDidChange(player->elapsedTime());
}

void KRXFeedMerchantPlayerDelegate::playbackProgressChanged(pf::Notification* notification) {
    if (auto* player = dynamic_cast<GXMediaPlayer*>(notification->object()))
        if (std::optional<pf::Date> date = player->playbackDate()) playerDateDidChange(*date);
}

void KRXFeedMerchantPlayerDelegate::selectedAudioOptionChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    pf::Ref<KRXJSContext> context = scriptContext();
    if (!player || !context) return;
    TrackDescription track = describeTrack(player->selectedAudioOption().get());
    context->callFunctionWithArguments("krx.player.didSelectAudioTrack", pf::Value::array({track.bcp47, track.title}));
}

void KRXFeedMerchantPlayerDelegate::selectedSubtitleOptionChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    pf::Ref<KRXJSContext> context = scriptContext();
    if (!player || !context) return;
    TrackDescription track = describeTrack(player->selectedSubtitleOption().get());
    context->callFunctionWithArguments("krx.player.didSelectSubtitleTrack",
                                       pf::Value::array({pf::Value::dictionary({{"bcp47", track.bcp47},
                                                                                {"forced", track.forced},
                                                                                {"name", track.identifier},
                                                                                {"sdh", track.sdh ? 1 : 0}})}));
}

// Transport data: the manager's active player, its times in net time where the media carries
// interstitials.

pf::Ref<GXMediaPlayer> KRXFeedMerchantPlayerDelegate::activePlayer() const {
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    return manager ? manager->activePlayer() : nullptr;
}

const KRXInterstitialGroupProvider* KRXFeedMerchantPlayerDelegate::interstitialGroup(
    const pf::Ref<GXMediaPlayer>& player) const {
    if (!player) return nullptr;
    pf::IRef<GXMediaAsset> media = player->media();
    auto* group = dynamic_cast<const KRXInterstitialGroupProvider*>(media.get());
    return group && !group->interstitials().empty() ? group : nullptr;
}

double KRXFeedMerchantPlayerDelegate::netTime(const pf::Ref<GXMediaPlayer>& player, double grossTime) const {
    const KRXInterstitialGroupProvider* group = interstitialGroup(player);
    return group ? group->netTimeForGrossTime(grossTime) : grossTime;
}

int32_t KRXFeedMerchantPlayerDelegate::playerState() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? player->playerState() : kGXMediaPlayerStateStopped;
}

double KRXFeedMerchantPlayerDelegate::duration() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? netTime(player, player->duration()) : 0;
}

double KRXFeedMerchantPlayerDelegate::elapsedTime() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? netTime(player, player->elapsedTime()) : 0;
}

double KRXFeedMerchantPlayerDelegate::virtualChapterMark() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? netTime(player, player->virtualChapterMark()) : 0;
}

bool KRXFeedMerchantPlayerDelegate::supportsBufferedRange() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player && player->supportsBufferedRange();
}

GXTimeRange KRXFeedMerchantPlayerDelegate::bufferedRange() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? player->bufferedRange() : GXTimeRange{0, 0};
}

bool KRXFeedMerchantPlayerDelegate::bufferedRangeIsSubset() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player && player->bufferedRangeIsSubset();
}

float KRXFeedMerchantPlayerDelegate::bufferingProgress() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? player->bufferingProgress() : 0;
}

bool KRXFeedMerchantPlayerDelegate::isAssetReadyToPlay(const pf::IRef<GXMediaAsset>& asset) const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player && player->isAssetReadyToPlay(asset);
}

std::optional<pf::Date> KRXFeedMerchantPlayerDelegate::playbackDate() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? player->playbackDate() : std::nullopt;
}

int64_t KRXFeedMerchantPlayerDelegate::chapterGroupCount() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? player->chapterGroupCount() : 0;
}

int64_t KRXFeedMerchantPlayerDelegate::chapterGroupIndex() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? player->chapterGroupIndex() : 0;
}

pf::Ref<GXChapterGroup> KRXFeedMerchantPlayerDelegate::chapterGroupAtIndex(int64_t index) const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    return player ? player->chapterGroupAtIndex(index) : nullptr;
}

namespace {

// The player keeps the net-time chapters as a list of chapter objects.
std::vector<pf::Ref<GXChapter>> netChapters(const KRXInterstitialGroupProvider& group) {
    std::vector<pf::Ref<GXChapter>> chapters;
    for (const pf::Value& chapter : group.netTimeChapters().arrayValue())
        if (auto made = chapter.objectValueAs<GXChapter>()) chapters.push_back(std::move(made));
    return chapters;
}

}  // namespace

std::vector<pf::Ref<GXChapter>> KRXFeedMerchantPlayerDelegate::chapters() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (const KRXInterstitialGroupProvider* group = interstitialGroup(player)) return netChapters(*group);
    return player ? player->chapters() : std::vector<pf::Ref<GXChapter>>{};
}

pf::Ref<GXChapter> KRXFeedMerchantPlayerDelegate::chapterAtIndex(int64_t index) const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (const KRXInterstitialGroupProvider* group = interstitialGroup(player)) {
        std::vector<pf::Ref<GXChapter>> chapters = netChapters(*group);
        return index >= 0 && size_t(index) < chapters.size() ? chapters[size_t(index)] : nullptr;
    }
    return player ? player->chapterAtIndex(index) : nullptr;
}

int64_t KRXFeedMerchantPlayerDelegate::currentChapterIndex() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (const KRXInterstitialGroupProvider* group = interstitialGroup(player))
        return GXChapterUtilities::chapterIndexForTimeChaptersStartSearchFrom(elapsedTime(), netChapters(*group), 0);
    return player ? player->currentChapterIndex() : 0;
}

std::vector<double> KRXFeedMerchantPlayerDelegate::interstitialTimes() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    const KRXInterstitialGroupProvider* group = interstitialGroup(player);
    std::vector<double> times;
    if (!group) return times;
    for (const auto& interstitial : group->collapsedInterstitials())
        times.push_back(group->netTimeForGrossTime(interstitial.start));
    return times;
}

int64_t KRXFeedMerchantPlayerDelegate::currentInterstitialIndex() const {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    const KRXInterstitialGroupProvider* group = interstitialGroup(player);
    if (!group) return -1;
    const double gross = player->elapsedTime();
    const std::vector<KRXInterstitialRange> breaks = group->collapsedInterstitials();
    for (size_t i = 0; i < breaks.size(); ++i)
        if (breaks[i].containsTime(gross)) return int64_t(i);
    return -1;
}
