#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class QMULiveActivityEventChannel;
class QMULiveActivityEventContent;

// What happens while a live channel plays: tuning in or out, and a programme starting or ending.
// Every field is optional.
class QMULiveActivityEvent final : public QMUMessage {
public:
    enum Field : size_t { kBundleId, kMillisecondsSinceEvent, kProfileId, kChannel, kContent, kCause, kExpectedStartTimeEpochMillis, kCleanupTimeEpochMillis };
    // There is no value 0.
    enum Cause : int32_t { Tune_In = 1, Event_End = 2, Event_Start = 3, Tune_Out = 4 };
    static std::string causeAsString(int32_t value);
    // Tune_In for any text that names no cause (the names are matched exactly).
    static int32_t StringAsCause(const std::string& name);

    QMULiveActivityEvent() = default;
    std::span<const QMUField> fields() const override;

    const std::optional<std::string>& bundleId() const { return stringAt(kBundleId); }
    void setBundleId(std::optional<std::string> value) { setStringAt(kBundleId, std::move(value)); }
    bool hasBundleId() const { return hasAt(kBundleId); }
    int64_t millisecondsSinceEvent() const { return scalarAt(kMillisecondsSinceEvent); }
    void setMillisecondsSinceEvent(int64_t value) { setScalarAt(kMillisecondsSinceEvent, value); }
    bool hasMillisecondsSinceEvent() const { return hasAt(kMillisecondsSinceEvent); }
    void setHasMillisecondsSinceEvent(bool present) { setHasAt(kMillisecondsSinceEvent, present); }
    const std::optional<std::string>& profileId() const { return stringAt(kProfileId); }
    void setProfileId(std::optional<std::string> value) { setStringAt(kProfileId, std::move(value)); }
    bool hasProfileId() const { return hasAt(kProfileId); }
    pf::Ref<QMULiveActivityEventChannel> channel() const;
    void setChannel(pf::Ref<QMULiveActivityEventChannel> value);
    bool hasChannel() const { return hasAt(kChannel); }
    pf::Ref<QMULiveActivityEventContent> content() const;
    void setContent(pf::Ref<QMULiveActivityEventContent> value);
    bool hasContent() const { return hasAt(kContent); }
    // Tune_In while absent, whatever value is stored.
    int32_t cause() const { return hasAt(kCause) ? int32_t(scalarAt(kCause)) : Tune_In; }
    void setCause(int32_t value) { setScalarAt(kCause, value); }
    bool hasCause() const { return hasAt(kCause); }
    void setHasCause(bool present) { setHasAt(kCause, present); }
    int64_t expectedStartTimeEpochMillis() const { return scalarAt(kExpectedStartTimeEpochMillis); }
    void setExpectedStartTimeEpochMillis(int64_t value) { setScalarAt(kExpectedStartTimeEpochMillis, value); }
    bool hasExpectedStartTimeEpochMillis() const { return hasAt(kExpectedStartTimeEpochMillis); }
    void setHasExpectedStartTimeEpochMillis(bool present) { setHasAt(kExpectedStartTimeEpochMillis, present); }
    int64_t cleanupTimeEpochMillis() const { return scalarAt(kCleanupTimeEpochMillis); }
    void setCleanupTimeEpochMillis(int64_t value) { setScalarAt(kCleanupTimeEpochMillis, value); }
    bool hasCleanupTimeEpochMillis() const { return hasAt(kCleanupTimeEpochMillis); }
    void setHasCleanupTimeEpochMillis(bool present) { setHasAt(kCleanupTimeEpochMillis, present); }

private:
    ~QMULiveActivityEvent() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};

// The live channel of an event: the service's and the application's identifiers of it.
class QMULiveActivityEventChannel final : public QMUMessage {
public:
    enum Field : size_t { kChannelCanonicalId, kChannelBrandId, kChannelExternalLiveServiceId, kChannelInternalLegId };

    QMULiveActivityEventChannel() = default;
    std::span<const QMUField> fields() const override;

    const std::optional<std::string>& channelCanonicalId() const { return stringAt(kChannelCanonicalId); }
    void setChannelCanonicalId(std::optional<std::string> value) { setStringAt(kChannelCanonicalId, std::move(value)); }
    bool hasChannelCanonicalId() const { return hasAt(kChannelCanonicalId); }
    const std::optional<std::string>& channelBrandId() const { return stringAt(kChannelBrandId); }
    void setChannelBrandId(std::optional<std::string> value) { setStringAt(kChannelBrandId, std::move(value)); }
    bool hasChannelBrandId() const { return hasAt(kChannelBrandId); }
    const std::optional<std::string>& channelExternalLiveServiceId() const { return stringAt(kChannelExternalLiveServiceId); }
    void setChannelExternalLiveServiceId(std::optional<std::string> value) { setStringAt(kChannelExternalLiveServiceId, std::move(value)); }
    bool hasChannelExternalLiveServiceId() const { return hasAt(kChannelExternalLiveServiceId); }
    const std::optional<std::string>& channelInternalLegId() const { return stringAt(kChannelInternalLegId); }
    void setChannelInternalLegId(std::optional<std::string> value) { setStringAt(kChannelInternalLegId, std::move(value)); }
    bool hasChannelInternalLegId() const { return hasAt(kChannelInternalLegId); }

private:
    ~QMULiveActivityEventChannel() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};

// The scheduled programme of a programme start or end.
class QMULiveActivityEventContent final : public QMUMessage {
public:
    enum Field : size_t { kContentCanonicalId, kContentBrandId, kContentExternalPlayableId, kContentMediaLengthInMilliseconds, kContentIsDone, kContentInternalLegId };

    QMULiveActivityEventContent() = default;
    std::span<const QMUField> fields() const override;

    const std::optional<std::string>& contentCanonicalId() const { return stringAt(kContentCanonicalId); }
    void setContentCanonicalId(std::optional<std::string> value) { setStringAt(kContentCanonicalId, std::move(value)); }
    bool hasContentCanonicalId() const { return hasAt(kContentCanonicalId); }
    const std::optional<std::string>& contentBrandId() const { return stringAt(kContentBrandId); }
    void setContentBrandId(std::optional<std::string> value) { setStringAt(kContentBrandId, std::move(value)); }
    bool hasContentBrandId() const { return hasAt(kContentBrandId); }
    const std::optional<std::string>& contentExternalPlayableId() const { return stringAt(kContentExternalPlayableId); }
    void setContentExternalPlayableId(std::optional<std::string> value) { setStringAt(kContentExternalPlayableId, std::move(value)); }
    bool hasContentExternalPlayableId() const { return hasAt(kContentExternalPlayableId); }
    int64_t contentMediaLengthInMilliseconds() const { return scalarAt(kContentMediaLengthInMilliseconds); }
    void setContentMediaLengthInMilliseconds(int64_t value) { setScalarAt(kContentMediaLengthInMilliseconds, value); }
    bool hasContentMediaLengthInMilliseconds() const { return hasAt(kContentMediaLengthInMilliseconds); }
    void setHasContentMediaLengthInMilliseconds(bool present) { setHasAt(kContentMediaLengthInMilliseconds, present); }
    bool contentIsDone() const { return scalarAt(kContentIsDone) != 0; }
    void setContentIsDone(bool value) { setScalarAt(kContentIsDone, value); }
    bool hasContentIsDone() const { return hasAt(kContentIsDone); }
    void setHasContentIsDone(bool present) { setHasAt(kContentIsDone, present); }
    const std::optional<std::string>& contentInternalLegId() const { return stringAt(kContentInternalLegId); }
    void setContentInternalLegId(std::optional<std::string> value) { setStringAt(kContentInternalLegId, std::move(value)); }
    bool hasContentInternalLegId() const { return hasAt(kContentInternalLegId); }

private:
    ~QMULiveActivityEventContent() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
