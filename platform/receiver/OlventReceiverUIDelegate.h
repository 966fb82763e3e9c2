#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// Status codes of the wireless media receiver: 0 is success.
inline constexpr int32_t kOlventStatusSuccess = 0;
inline constexpr int32_t kOlventStatusFailed = -6700;
inline constexpr int32_t kOlventStatusBadParameter = -6705;
inline constexpr int32_t kOlventStatusMissingRequestID = -6708;
inline constexpr int32_t kOlventStatusNotFound = -6727;
inline constexpr int32_t kOlventStatusUndecodable = -6732;
inline constexpr int32_t kOlventStatusUnsupported = -6735;
inline constexpr int32_t kOlventStatusNoPlayer = -6745;
inline constexpr int32_t kOlventStatusWrongType = -6756;
inline constexpr int32_t kOlventStatusInterruptionDenied = 200453;

// What the receiver service asks of the user interface. Every operation is optional: the default
// answers nullopt (false for olventUIActivity), and the service tells the sender -6735. Calls
// arrive on the main thread, one at a time. Output dictionaries start empty.
class OlventReceiverUIDelegate {
public:
    virtual ~OlventReceiverUIDelegate() = default;

    // The value of a property; `status` starts at 0 and may be set to refuse.
    virtual std::optional<pf::Value> olventUIGetPropertyQualifierError(const std::string& name,
                                                                       const pf::Value& qualifier,
                                                                       int32_t* status) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUISetPropertyQualifierValue(const std::string& name,
                                                                     const pf::Value& qualifier,
                                                                     const pf::Value& value) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIPerformInputParamsOutputParams(const std::string& request,
                                                                          const pf::Value& input,
                                                                          pf::Value* output) {
        return std::nullopt;
    }
    // A layer (PFLayer) under "presentationLayer" in `output` receives the sender's frames until
    // the presentation stops.
    virtual std::optional<int32_t> olventUIStartPresentationOutputParams(const pf::Value& parameters,
                                                                         pf::Value* output) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIStopPresentation(const pf::Value& parameters) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIShowProgress() { return std::nullopt; }
    virtual std::optional<int32_t> olventUIHideProgress() { return std::nullopt; }
    // True when the delegate takes note of activity.
    virtual bool olventUIActivity() { return false; }
    virtual std::optional<int32_t> olventUIStartAudioOutputParams(const pf::Value& parameters,
                                                                  pf::Value* output) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIStopAudio(const pf::Value& parameters) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIUpdateAudioMetaData(const pf::Value& metadata) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIUpdateAudioProgressDuration(double elapsed,
                                                                       double duration) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIStartVideoOutputParams(const pf::Value& parameters,
                                                                  pf::Value* output) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> olventUIStopVideo(const pf::Value& parameters) {
        return std::nullopt;
    }
};
