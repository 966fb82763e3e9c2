#include "platform/media/MediaDiagnosticNotes.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/media/MediaRuntime.h"

#include <gst/gst.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace pf {

namespace {

struct Preset {
    const char* name;
    const char* thresholds;
};

// Warnings of everything; the progress of the parts a stream goes through.
constexpr Preset kPresets[] = {
    {MediaDiagnosticNotes::kStreamingPreset,
     "*:WARNING,GST_STATES:INFO,GST_BUS:INFO,GST_ERROR_SYSTEM:INFO,playbin3:INFO,uridecodebin3:INFO,"
     "urisourcebin:INFO,decodebin3:INFO,parsebin:INFO,queue2:INFO,multiqueue:INFO,hlsdemux*:INFO,"
     "adaptivedemux*:INFO,souphttpsrc:INFO"},
};

const char* thresholdsOfPreset(const std::string& name) {
    for (const Preset& preset : kPresets)
        if (name == preset.name) return preset.thresholds;
    return nullptr;
}

// What the notes changed in GStreamer's debug system, to be given back when they stop.
// GStreamer is never called with `fileLock` held: its threads hold it while they write.
struct Notes {
    std::mutex configLock;  // one change of the notes at a time
    std::mutex fileLock;    // guards `file` against the log function on GStreamer's threads
    FILE* file = nullptr;
    std::optional<std::string> preset;
    const char* thresholds = nullptr;  // the preset's, while they are set
    bool installed = false;
    bool removedDefaultOutput = false;
    bool wasActive = false;
    GstDebugLevel defaultThreshold = GST_LEVEL_NONE;
};

Notes& notes() {
    static Notes* shared = new Notes;  // GStreamer may log from its threads until exit
    return *shared;
}

void writeLine(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar* function, gint line,
               GObject*, GstDebugMessage* message, gpointer) {
    Notes& state = notes();
    std::lock_guard guard(state.fileLock);
    if (!state.file) return;
    GstClockTime elapsed = gst_util_get_timestamp();
    const gchar* text = gst_debug_message_get(message);
    std::fprintf(state.file, "%" GST_TIME_FORMAT " %s %s %s:%d:%s: %s\n", GST_TIME_ARGS(elapsed),
                 gst_debug_level_get_name(level), gst_debug_category_get_name(category), file ? file : "", line,
                 function ? function : "", text ? text : "");
    std::fflush(state.file);
}

// The log file, appended to; a link planted in its place is not followed.
FILE* openLog(const std::string& path, Ref<Error>* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = Error::posix(errno, path);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "a");
    if (!file) {
        if (error) *error = Error::posix(errno, path);
        ::close(fd);
    }
    return file;
}

std::string parentFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Takes back the per-category thresholds a preset set (GStreamer keeps them until each is unset),
// then puts back those of the environment. With the change lock held.
void unsetThresholds(Notes& state) {
    if (!state.thresholds) return;
    gchar** entries = g_strsplit(state.thresholds, ",", 0);
    for (gchar** entry = entries; *entry; ++entry) {
        std::string name(*entry);
        gst_debug_unset_threshold_for_name(name.substr(0, name.find(':')).c_str());
    }
    g_strfreev(entries);
    state.thresholds = nullptr;
    if (const char* environment = std::getenv("GST_DEBUG")) gst_debug_set_threshold_from_string(environment, FALSE);
}

// With the change lock held.
void restoreDebugSystem(Notes& state) {
    if (!state.installed) return;
    gst_debug_remove_log_function(writeLine);
    unsetThresholds(state);
    gst_debug_set_default_threshold(state.defaultThreshold);
    if (state.removedDefaultOutput) gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
    gst_debug_set_active(state.wasActive);
    state.installed = false;
    state.removedDefaultOutput = false;
}

}  // namespace

bool MediaDiagnosticNotes::setPresetLogPath(const std::string& preset, const std::string& logPath, Ref<Error>* error) {
    const char* thresholds = thresholdsOfPreset(preset);
    if (!thresholds) {
        clear();
        if (error) *error = Error::posix(EINVAL, preset);
        return false;
    }
    std::string path = boxPath(logPath, error);
    if (path.empty() || !createPrivateDirectory(parentFolder(path), error)) {
        clear();
        return false;
    }
    FILE* file = openLog(path, error);
    if (!file) {
        clear();
        return false;
    }
    (void)MediaRuntime::shared();  // GStreamer's debug system exists once it is initialised

    Notes& state = notes();
    std::lock_guard guard(state.configLock);
    {
        std::lock_guard fileGuard(state.fileLock);
        if (state.file) std::fclose(state.file);
        state.file = file;
    }
    state.preset = preset;
    if (!state.installed) {
        state.wasActive = gst_debug_is_active();
        state.defaultThreshold = gst_debug_get_default_threshold();
        state.removedDefaultOutput = gst_debug_remove_log_function(gst_debug_log_default) > 0;
        gst_debug_add_log_function(writeLine, nullptr, nullptr);
        state.installed = true;
    }
    gst_debug_set_active(TRUE);
    unsetThresholds(state);
    gst_debug_set_threshold_from_string(thresholds, FALSE);
    state.thresholds = thresholds;
    return true;
}

void MediaDiagnosticNotes::clear() {
    Notes& state = notes();
    std::lock_guard guard(state.configLock);
    if (!state.installed) return;
    restoreDebugSystem(state);
    {
        std::lock_guard fileGuard(state.fileLock);
        if (state.file) std::fclose(state.file);
        state.file = nullptr;
    }
    state.preset.reset();
}

std::optional<std::string> MediaDiagnosticNotes::preset() {
    Notes& state = notes();
    std::lock_guard guard(state.configLock);
    return state.preset;
}

}  // namespace pf
