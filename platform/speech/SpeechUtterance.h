#pragma once

#include "platform/speech/SpeechText.h"

#include <optional>
#include <string>

namespace pf {

// One text handed to an engine, with the voice settings it is spoken with.
struct SpeechUtterance {
    SpeechText text;
    std::optional<std::string> language;
    float rate = 1.0f;
    float pitch = 1.0f;
    float volume = 1.0f;
    // Filled in when an engine accepted it: the voice for the language, and the clock's uptime.
    std::string voice;
    double acceptedUptime = 0;
};

}  // namespace pf
