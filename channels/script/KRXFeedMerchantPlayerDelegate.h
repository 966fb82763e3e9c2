#pragma once

#include "media/model/GXPlayerDelegate.h"
#include "media/model/GXTransportDataProvider.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

class GXMediaPlayer;
class KRXFeedMerchant;
class KRXJSContext;
class KRXInterstitialGroupProvider;
namespace pf {
class Date;
class Notification;
}

// What a player of a channel that runs a script asks the script: where a seek goes and whether a
// remote-control event is handled. It tells the script the playback time and date and the tracks
// the user picks, and gives the transport bar the active player's times in net time (the
// inserted advertising taken out). Main thread.
class KRXFeedMerchantPlayerDelegate final : public pf::Object, public GXPlayerDelegate, public GXTransportDataProvider {
public:
    static constexpr const char* kWillSeekToTimeFunction = "krx.player.playerWillSeekToTime";
    static constexpr const char* kShouldHandleEventFunction = "krx.player.playerShouldHandleEvent";
    static constexpr const char* kTimeDidChangeFunction = "krx.player.playerTimeDidChange";
    static constexpr const char* kDateDidChangeFunction = "krx.player.playerDateDidChange";
    // The callbacks this delegate may call synchronously or often, asked of the script once.
    static const std::set<std::string>& watchedFunctions();

    explicit KRXFeedMerchantPlayerDelegate(const pf::Ref<KRXFeedMerchant>& merchant);

    // The watched callbacks the script defines; empty until it has answered.
    const std::set<std::string>& functions() const { return _functions; }

    // The script's answer waits at most the context's bound for the main thread; past it, or
    // when the script has no answer, the target stands.
    std::optional<double> playerWillSeekToTime(const pf::Ref<pf::Object>& player, double seconds) override;
    // Only the six transport events are offered to the script; true unless it answers false.
    bool playerShouldHandleEvent(const pf::Ref<pf::Object>& player, const std::string& event,
                                 double playerTime) override;
    // Queued to the script: a time that arrives while one is still waiting takes its place.
    void playerTimeDidChange(double seconds);
    void playerDateDidChange(const pf::Date& date);

    int32_t playerState() const override;
    double duration() const override;
    double elapsedTime() const override;
    bool supportsBufferedRange() const override;
    GXTimeRange bufferedRange() const override;
    bool bufferedRangeIsSubset() const override;
    float bufferingProgress() const override;
    bool isAssetReadyToPlay(const pf::IRef<GXMediaAsset>& asset) const override;
    std::vector<pf::Ref<GXChapter>> chapters() const override;
    pf::Ref<GXChapter> chapterAtIndex(int64_t index) const override;
    int64_t currentChapterIndex() const override;
    double virtualChapterMark() const override;
    std::optional<pf::Date> playbackDate() const override;
    int64_t chapterGroupCount() const override;
    int64_t chapterGroupIndex() const override;
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int64_t index) const override;
    std::vector<double> interstitialTimes() const override;
    int64_t currentInterstitialIndex() const override;

private:
    ~KRXFeedMerchantPlayerDelegate() override;

    void functionsDefined(std::set<std::string> defined);
    void highFrequencyProgressChanged(pf::Notification* notification);
    void playbackProgressChanged(pf::Notification* notification);
    void selectedAudioOptionChanged(pf::Notification* notification);
    void selectedSubtitleOptionChanged(pf::Notification* notification);

    pf::Ref<KRXJSContext> scriptContext() const;
    // The script's answer, or none when it is not defined, could not be called or was too slow.
    std::optional<pf::Value> callWatched(const char* path, pf::Value arguments) const;
    pf::Ref<GXMediaPlayer> activePlayer() const;
    // The active player's media when it carries interstitials; null otherwise.
    const KRXInterstitialGroupProvider* interstitialGroup(const pf::Ref<GXMediaPlayer>& player) const;
    double netTime(const pf::Ref<GXMediaPlayer>& player, double grossTime) const;

    struct PendingTime;

    pf::Weak<KRXFeedMerchant> _merchant;
    std::set<std::string> _functions;
    // Shared with the block queued on the context, which may outlive this delegate.
    std::shared_ptr<PendingTime> _pendingTime;
};
