#pragma once

#include "platform/base/Forward.h"

#include <optional>
#include <string>

namespace pf {

// The media framework's diagnostic notes: while they are on, the debug lines of GStreamer's
// categories that a preset names are appended to one log file (and no longer to standard
// error). A preset stands for a set of category thresholds; the file's folder is made private
// to this user. Any thread.
class MediaDiagnosticNotes {
public:
    // The categories that tell why a stream stalls or fails: sources, demuxers, queues, the
    // decoding bins and the pipeline's state changes.
    static constexpr const char* kStreamingPreset = "streaming_diagnostic_preset";

    // Turns the notes on (or moves them) to `preset`, written to the box path `logPath`. An
    // unknown preset, or a file that cannot be opened, leaves the notes off and answers false.
    static bool setPresetLogPath(const std::string& preset, const std::string& logPath, Ref<Error>* error = nullptr);
    // Turns the notes off and gives GStreamer back the thresholds and the output it had.
    static void clear();

    // The preset in use; nullopt while the notes are off.
    static std::optional<std::string> preset();
};

}  // namespace pf
