#pragma once

#include "platform/services/KRXLog.h"

#include <string>

// The watch-list client's lines: plain lines that begin with the class name, written whatever the
// shell's log level, since they are what is left to read when a report went missing.
inline constexpr const char* kQMKLogComponent = "QMK";

template <typename... Args> void QMKLog(std::string_view format, const Args&... args) {
    _KRXForceLog(5, kQMKLogComponent, format, args...);
}

// Lines that carry what identifies the user or what they watch (an account's hash, a summary):
// written only at the most verbose level.
template <typename... Args> void QMKDebugLog(std::string_view format, const Args&... args) {
    _KRXLog(6, kQMKLogComponent, format, args...);
}

// An account identifier as debug lines show it: a hash salted afresh in every process, so lines
// of one run can be matched with each other but not with the account.
std::string QMKLoggableDSID(std::string_view dsid);

// A URL text as logs show it: scheme, host, port and path, never the query, which may carry keys.
// Works on texts that do not parse as URLs too (a route with placeholders).
std::string QMKLoggableURLString(std::string_view text);
