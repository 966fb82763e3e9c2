#pragma once

#include "platform/base/Format.h"
#include "platform/services/KRXLog.h"

#include <string>
#include <string_view>

// The software-update log: every update attempt leaves a readable history in "UpdateLog.txt" in
// the cache folder, kept across restarts, beside the lines the box's logger writes. Any thread.

inline constexpr const char* kKRXSWULogComponent = "KRXSWU";
inline constexpr const char* kKRXSWUProgressLogComponent = "KRXSWUProgress";
inline constexpr const char* kKRXSWUDebugLogComponent = "KRXSWUDebug";

// A file this size or larger is deleted when the next attempt begins.
inline constexpr uint64_t kKRXSWUUpdateLogSizeCap = 102401;

// "<cache>/UpdateLog.txt", fixed at the first call of the process.
void KRXSWUUpdateLogPathInit();
std::string KRXSWUUpdateLogPath();
// Forgets the path, so that a test's own box root is used at the next entry.
void KRXSWUUpdateLogResetForTesting();

// One line "[date] text" (prefixed "ERROR: " for errors), written whole with one write(2) on an
// append-only descriptor, so entries of several threads never interleave. An empty text writes
// nothing but still opens the file.
void KRXSWUAppendToUpdateLog(bool isError, std::string_view text);
// Called as an update check starts from idle: separates the attempt from the last one, or
// deletes a file that has grown past the cap.
void KRXSWUBeginUpdateLogSection();

namespace krxswu_detail {
void log(int level, const char* component, bool toFile, bool isError, const std::string& message);
}

template <typename... Args>
void KRXSWUDebugLog(std::string_view format, const Args&... args) {
    if (!KRXLogIsEnabled(5, kKRXSWUDebugLogComponent)) return;
    krxswu_detail::log(5, kKRXSWUDebugLogComponent, false, false, pf::format(format, args...));
}

template <typename... Args>
void KRXSWULog(bool toFile, std::string_view format, const Args&... args) {
    if (!toFile && !KRXLogIsEnabled(5, kKRXSWULogComponent)) return;
    krxswu_detail::log(5, kKRXSWULogComponent, toFile, false, pf::format(format, args...));
}

template <typename... Args>
void KRXSWUProgressLog(bool toFile, std::string_view format, const Args&... args) {
    if (!toFile && !KRXLogIsEnabled(5, kKRXSWUProgressLogComponent)) return;
    krxswu_detail::log(5, kKRXSWUProgressLogComponent, toFile, false, pf::format(format, args...));
}

template <typename... Args>
void KRXSWUErrorLog(std::string_view format, const Args&... args) {
    krxswu_detail::log(3, kKRXSWULogComponent, true, true, pf::format(format, args...));
}
