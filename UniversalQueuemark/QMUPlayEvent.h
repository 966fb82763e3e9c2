#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>
// One on-demand playback of one item: what played, how far, how long ago, whether it is done.
class QMUPlayEvent final : public QMUMessage {
public:
    enum Field : size_t { kBundleId, kExternalPlayableId, kPlayHeadInMilliseconds, kMillisecondsSinceEvent, kIsDone, kExternalShowId, kMediaLengthInMilliseconds, kMediaType, kProfileId, kBrandId, kIsCurrent, kIsShowOpen, kCanonicalId, kCanonicalShowId, kInternalLegId, kMainContentLengthInMilliseconds, kMainContentPlayHeadInMilliseconds };
    enum MediaType : int32_t { NOT_SPECIFIED = 0, MOVIE = 1, TV = 2 };
    static std::string mediaTypeAsString(int32_t value);
    static int32_t StringAsMediaType(const std::string& name);

    QMUPlayEvent() = default;
    std::span<const QMUField> fields() const override;

    const std::optional<std::string>& bundleId() const { return stringAt(kBundleId); }
    void setBundleId(std::optional<std::string> value) { setStringAt(kBundleId, std::move(value)); }
    const std::optional<std::string>& externalPlayableId() const { return stringAt(kExternalPlayableId); }
    void setExternalPlayableId(std::optional<std::string> value) { setStringAt(kExternalPlayableId, std::move(value)); }
    int64_t playHeadInMilliseconds() const { return int64_t(scalarAt(kPlayHeadInMilliseconds)); }
    void setPlayHeadInMilliseconds(int64_t value) { setScalarAt(kPlayHeadInMilliseconds, value); }
    int64_t millisecondsSinceEvent() const { return int64_t(scalarAt(kMillisecondsSinceEvent)); }
    void setMillisecondsSinceEvent(int64_t value) { setScalarAt(kMillisecondsSinceEvent, value); }
    bool isDone() const { return scalarAt(kIsDone) != 0; }
    void setIsDone(bool value) { setScalarAt(kIsDone, value); }
    bool hasIsDone() const { return hasAt(kIsDone); }
    void setHasIsDone(bool present) { setHasAt(kIsDone, present); }
    const std::optional<std::string>& externalShowId() const { return stringAt(kExternalShowId); }
    void setExternalShowId(std::optional<std::string> value) { setStringAt(kExternalShowId, std::move(value)); }
    bool hasExternalShowId() const { return hasAt(kExternalShowId); }
    int64_t mediaLengthInMilliseconds() const { return int64_t(scalarAt(kMediaLengthInMilliseconds)); }
    void setMediaLengthInMilliseconds(int64_t value) { setScalarAt(kMediaLengthInMilliseconds, value); }
    bool hasMediaLengthInMilliseconds() const { return hasAt(kMediaLengthInMilliseconds); }
    void setHasMediaLengthInMilliseconds(bool present) { setHasAt(kMediaLengthInMilliseconds, present); }
    // NOT_SPECIFIED while absent, whatever value is stored.
    int32_t mediaType() const { return hasAt(kMediaType) ? int32_t(scalarAt(kMediaType)) : NOT_SPECIFIED; }
    void setMediaType(int32_t value) { setScalarAt(kMediaType, value); }
    bool hasMediaType() const { return hasAt(kMediaType); }
    void setHasMediaType(bool present) { setHasAt(kMediaType, present); }
    const std::optional<std::string>& profileId() const { return stringAt(kProfileId); }
    void setProfileId(std::optional<std::string> value) { setStringAt(kProfileId, std::move(value)); }
    bool hasProfileId() const { return hasAt(kProfileId); }
    const std::optional<std::string>& brandId() const { return stringAt(kBrandId); }
    void setBrandId(std::optional<std::string> value) { setStringAt(kBrandId, std::move(value)); }
    bool hasBrandId() const { return hasAt(kBrandId); }
    bool isCurrent() const { return scalarAt(kIsCurrent) != 0; }
    void setIsCurrent(bool value) { setScalarAt(kIsCurrent, value); }
    bool hasIsCurrent() const { return hasAt(kIsCurrent); }
    void setHasIsCurrent(bool present) { setHasAt(kIsCurrent, present); }
    bool isShowOpen() const { return scalarAt(kIsShowOpen) != 0; }
    void setIsShowOpen(bool value) { setScalarAt(kIsShowOpen, value); }
    bool hasIsShowOpen() const { return hasAt(kIsShowOpen); }
    void setHasIsShowOpen(bool present) { setHasAt(kIsShowOpen, present); }
    const std::optional<std::string>& canonicalId() const { return stringAt(kCanonicalId); }
    void setCanonicalId(std::optional<std::string> value) { setStringAt(kCanonicalId, std::move(value)); }
    bool hasCanonicalId() const { return hasAt(kCanonicalId); }
    const std::optional<std::string>& canonicalShowId() const { return stringAt(kCanonicalShowId); }
    void setCanonicalShowId(std::optional<std::string> value) { setStringAt(kCanonicalShowId, std::move(value)); }
    bool hasCanonicalShowId() const { return hasAt(kCanonicalShowId); }
    const std::optional<std::string>& internalLegId() const { return stringAt(kInternalLegId); }
    void setInternalLegId(std::optional<std::string> value) { setStringAt(kInternalLegId, std::move(value)); }
    bool hasInternalLegId() const { return hasAt(kInternalLegId); }
    int64_t mainContentLengthInMilliseconds() const { return int64_t(scalarAt(kMainContentLengthInMilliseconds)); }
    void setMainContentLengthInMilliseconds(int64_t value) { setScalarAt(kMainContentLengthInMilliseconds, value); }
    bool hasMainContentLengthInMilliseconds() const { return hasAt(kMainContentLengthInMilliseconds); }
    void setHasMainContentLengthInMilliseconds(bool present) { setHasAt(kMainContentLengthInMilliseconds, present); }
    int64_t mainContentPlayHeadInMilliseconds() const { return int64_t(scalarAt(kMainContentPlayHeadInMilliseconds)); }
    void setMainContentPlayHeadInMilliseconds(int64_t value) { setScalarAt(kMainContentPlayHeadInMilliseconds, value); }
    bool hasMainContentPlayHeadInMilliseconds() const { return hasAt(kMainContentPlayHeadInMilliseconds); }
    void setHasMainContentPlayHeadInMilliseconds(bool present) { setHasAt(kMainContentPlayHeadInMilliseconds, present); }

private:
    ~QMUPlayEvent() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
