#pragma once

#include "platform/base/Error.h"

#include <cstdint>
#include <string>

namespace pf {

// The speech layer's failures.
inline constexpr const char* PFSpeechErrorDomain = "PFSpeechErrorDomain";
inline constexpr int64_t kPFSpeechErrorEngineUnavailable = 1;
inline constexpr int64_t kPFSpeechErrorOutputFailed = 2;
inline constexpr int64_t kPFSpeechErrorLanguage = 3;
inline constexpr int64_t kPFSpeechErrorTextTooLong = 4;
inline constexpr int64_t kPFSpeechErrorBusy = 5;

inline Ref<Error> speechError(int64_t code, const std::string& description) {
    return Error::withDescription(PFSpeechErrorDomain, code, description);
}

// The component of the layer's log lines, which carry codes, languages and lengths, never text.
inline constexpr const char* kPFSpeechLog = "SPEECH";

}  // namespace pf
