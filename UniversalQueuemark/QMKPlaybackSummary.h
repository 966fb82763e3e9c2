#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyedArchiver.h"

#include <cstdint>
#include <optional>
#include <string>

// The shell's keys of the now-playing information that a summary reads. They are the media
// model's metadata keys, spelled again here because this library stands below the media model.
inline constexpr const char* kQMKNowPlayingExternalServiceIDKey = "KRXAssetExternalServiceID";
inline constexpr const char* kQMKNowPlayingChannelIDKey = "KRXAssetChannelID";
inline constexpr const char* kQMKNowPlayingIndefiniteDurationKey = "KRXAssetIndefiniteDuration";
inline constexpr const char* kQMKNowPlayingFeatureDurationKey = "GXMediaAssetFeatureDuration";
inline constexpr const char* kQMKNowPlayingFeatureStartTimeKey = "GXMediaAssetFeatureStartTime";

// One observation of playback: which application plays which item, how far it has got, whether it
// plays, whether the item counts as finished, and whether it is on demand or live. Immutable.
class QMKPlaybackSummary final : public pf::Object, public pf::KeyedCoding {
public:
    enum PlaybackState : int32_t { Stopped = 0, Playing = 1, Paused = 2 };
    enum CompletionState : int32_t { Unknown = 0, InProgress = 1, Done = 2 };
    // On demand; a live item of a broadcast schedule (by content id); a live channel (by service id).
    enum PlaybackType : int32_t { VOD = 0, EBS = 1, Live = 2 };

    // Every field of the designated initialiser; absent ones stay nullopt.
    struct Fields {
        std::optional<std::string> bundleID;
        std::optional<pf::Date> timestamp;
        std::optional<double> duration;
        std::optional<double> elapsedTime;
        std::optional<double> featureDuration;
        std::optional<double> featureElapsedTime;
        std::optional<std::string> externalProfileID;
        std::optional<std::string> contentID;
        std::optional<std::string> accountID;
        int32_t playbackState = Stopped;
        // As the now-playing information gave it (a number, or whatever else it held).
        pf::Value playbackRate;
        int32_t completionState = Unknown;
        bool isAlwaysLive = false;
        std::optional<std::string> serviceID;
        std::optional<std::string> channelID;
        std::optional<pf::Date> currentPlaybackDate;
        int32_t playbackType = VOD;
    };

    // The designated initialiser: stores every field, validates nothing.
    explicit QMKPlaybackSummary(Fields fields);
    // From the platform's now-playing information; null (with the reason logged) when the result
    // is not a valid summary.
    static pf::Ref<QMKPlaybackSummary> initWithNowPlayingInfoBundleIDAccountID(const pf::Value& nowPlayingInfo,
                                                                                std::optional<std::string> bundleID,
                                                                                std::optional<std::string> accountID);

    const Fields& fields() const { return _fields; }
    const std::optional<std::string>& bundleID() const { return _fields.bundleID; }
    const std::optional<pf::Date>& timestamp() const { return _fields.timestamp; }
    const std::optional<double>& duration() const { return _fields.duration; }
    const std::optional<double>& elapsedTime() const { return _fields.elapsedTime; }
    const std::optional<double>& featureDuration() const { return _fields.featureDuration; }
    const std::optional<double>& featureElapsedTime() const { return _fields.featureElapsedTime; }
    const std::optional<std::string>& externalProfileID() const { return _fields.externalProfileID; }
    const std::optional<std::string>& contentID() const { return _fields.contentID; }
    const std::optional<std::string>& accountID() const { return _fields.accountID; }
    int32_t playbackState() const { return _fields.playbackState; }
    const pf::Value& playbackRate() const { return _fields.playbackRate; }
    int32_t completionState() const { return _fields.completionState; }
    bool isAlwaysLive() const { return _fields.isAlwaysLive; }
    const std::optional<std::string>& serviceID() const { return _fields.serviceID; }
    const std::optional<std::string>& channelID() const { return _fields.channelID; }
    const std::optional<pf::Date>& currentPlaybackDate() const { return _fields.currentPlaybackDate; }
    int32_t playbackType() const { return _fields.playbackType; }
    // How long ago the timestamp was, on the monotonic clock (0 without one): a step of the wall
    // date after the summary was made changes nothing.
    double secondsSinceTimestamp() const;
    bool isLiveType() const { return _fields.playbackType == EBS || _fields.playbackType == Live; }

    bool isEqual(const pf::Object& other) const override;
    bool isEqualToSummary(const QMKPlaybackSummary* other) const;
    bool isEqualToSummaryExcludingTimestamp(const QMKPlaybackSummary* other) const;
    bool isEqualToSummaryExcludingCursor(const QMKPlaybackSummary* other) const;
    bool isSameContent(const QMKPlaybackSummary* other) const;
    size_t hash() const override { return hashValue(); }
    uint32_t hashValue() const;

    pf::Value dictionaryRepresentation() const;
    pf::Value JSONRepresentation() const;
    std::string description() const override;

    // The keyed form, under the "QMKPlaybackActivity.…" keys.
    static constexpr const char* kArchiveClassName = "QMKPlaybackSummary";
    static bool supportsSecureCoding() { return true; }
    std::string classNameForArchiver() const override { return kArchiveClassName; }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // Decoding does not validate; a value of the wrong type fails the archive.
    static pf::Ref<QMKPlaybackSummary> initWithCoder(pf::KeyedUnarchiver& coder);
    // The classes a stored summary may be decoded through.
    static void registerArchiveClass(pf::KeyedArchiveClassRegistry& registry);
    static const pf::KeyedArchiveClassRegistry& archiveClasses();

    // The play-head position from which an item of that many seconds counts as played.
    static double playedThresholdTimeForDuration(double duration);
    static int32_t completionStateForDurationElapsedTime(double duration, double elapsedTime);
    // "Unknown", "In Progress", "Done", or none.
    static std::optional<std::string> debugStringForCompletionState(int32_t state);

private:
    ~QMKPlaybackSummary() override;
    bool isValid() const;
    enum class Compare { All, ExcludingTimestamp, ExcludingCursor };
    bool equalFields(const QMKPlaybackSummary* other, Compare compare) const;

    const Fields _fields;
    const std::optional<double> _timestampUptime;
};
