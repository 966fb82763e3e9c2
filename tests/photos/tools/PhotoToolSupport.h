#pragma once

#include "app/vimmera/EventScript.h"
#include "app/vimmera/UIHarness.h"
#include "app/vimmera/EventsRun.h"
#include "VimmeraBuildPaths.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the by-hand photo tools read: a folder's JPEG files, by name; nothing else in it counts.
inline std::vector<std::filesystem::path> jpegsIn(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file(error) && (extension == ".jpg" || extension == ".jpeg")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The presses of an events file (none without a file); nullopt, with the reason printed after
// the tool's name, for a file that cannot be used.
inline std::optional<std::vector<vimmera::ScriptedEvent>> eventsOrNone(const std::string& path, const char* tool) {
    if (path.empty()) return std::vector<vimmera::ScriptedEvent>();
    std::string message;
    auto loaded = vimmera::loadEventsFile(path, &message);
    if (!loaded) std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return loaded;
}

// A new folder under /tmp holding the shipped English texts, for the screens to read as their
// bundle; "" when it cannot be made. The tool removes it when it ends.
inline std::string bundleWithShippedTexts(const std::string& tool) {
    std::string pattern = "/tmp/" + tool + "-bundle-XXXXXX";
    if (!mkdtemp(pattern.data())) return "";
    std::error_code error;
    std::filesystem::copy_file(VIMMERA_SOURCE_RESOURCES "/strings/en.lproj/Localizable.strings",
                               pattern + "/Localizable.strings", error);
    return pattern;
}

// Writes the screen to `path`: 0 with the path printed, 1 with the reason after the tool's name.
inline int writeToolScreenshot(vimmera::UIHarness& harness, const std::string& path, const char* tool) {
    std::string message;
    if (!harness.writeScreenshot(path, &message)) {
        std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
        return 1;
    }
    std::printf("screenshot %s\n", path.c_str());
    return 0;
}

// Ends the tool once its harness is gone: the texts' folder goes, the output is flushed, and the
// process leaves without running the exit handlers of the services it started.
[[noreturn]] inline void endTool(const std::string& bundle, int status) {
    std::error_code error;
    if (!bundle.empty()) std::filesystem::remove_all(bundle, error);
    std::fflush(stdout);
    _exit(status);
}
