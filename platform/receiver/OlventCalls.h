#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <string>

class OlventReceiverUIDelegate;

// The delegate's operations as a sender names them, and how their arguments travel: a
// dictionary by position ("0", "1" …), so that a nil argument is simply absent.
namespace pf {

inline constexpr const char* kOlventGetProperty = "olventUIGetProperty:qualifier:error:";
inline constexpr const char* kOlventSetProperty = "olventUISetProperty:qualifier:value:";
inline constexpr const char* kOlventPerform = "olventUIPerform:inputParams:outputParams:";
inline constexpr const char* kOlventStartPresentation = "olventUIStartPresentation:outputParams:";
inline constexpr const char* kOlventStopPresentation = "olventUIStopPresentation:";
inline constexpr const char* kOlventShowProgress = "olventUIShowProgress";
inline constexpr const char* kOlventHideProgress = "olventUIHideProgress";
inline constexpr const char* kOlventActivity = "olventUIActivity";
inline constexpr const char* kOlventStartAudio = "olventUIStartAudio:outputParams:";
inline constexpr const char* kOlventStopAudio = "olventUIStopAudio:";
inline constexpr const char* kOlventUpdateAudioMetaData = "olventUIUpdateAudioMetaData:";
inline constexpr const char* kOlventUpdateAudioProgress = "olventUIUpdateAudioProgress:duration:";
inline constexpr const char* kOlventStartVideo = "olventUIStartVideo:outputParams:";
inline constexpr const char* kOlventStopVideo = "olventUIStopVideo:";

Value olventArguments(const Value::Array& arguments);
const Value& olventArgument(const Value& arguments, size_t index);

// A value as it can travel: nulls inside containers left out, objects (a presentation layer)
// as true.
Value olventWireValue(const Value& value);
// A copy to show a person: every value under a "pin", "password" or "pairingKey" key reads "****".
Value olventMaskedValue(const Value& value);

struct OlventCallResult {
    int32_t status = 0;
    Value value;   // what a property read answered
    Value output;  // the output dictionary, as the delegate left it
};

// Runs the operation `selector` names on the delegate; -6735 for one it does not offer or a
// selector nobody knows, -6705 for arguments of the wrong kind.
OlventCallResult olventInvoke(OlventReceiverUIDelegate& delegate, const std::string& selector,
                              const Value& arguments);

}  // namespace pf
