#pragma once

#include "platform/base/Date.h"
#include "platform/base/Error.h"

#include <optional>
#include <string>

// Where the shell keeps its files on the box, and two folder operations.

// "<user caches>/Vimmera"; computed once per box root. Without a caches folder, a private folder
// (mode 0700) made under the box root for this process. Any thread.
std::string cachePath();
std::string videoCachePath();   // cachePath + "/Video"
std::string mediaFolderPath();  // cachePath + "/VimmeraMedia"
std::string preferencesPath();  // "<user library>/Preferences"
std::string ourApplicationSupportPath();  // "<user application support>/Dorvane"

// Removes everything inside the folder, going on past failures (each is logged; the last one is
// given back). False when an entry could not be removed or the folder cannot be listed; true
// for an empty or missing folder.
[[nodiscard]] bool removeContentsOfDirectoryAtPath(const std::string& path, pf::Ref<pf::Error>* error);
// The latest modification date of the folder's entries; entries that cannot be read are logged
// and skipped (the last such error is given back). nullopt when no entry could be read.
std::optional<pf::Date> mostRecentModDateInDirectoryAtPath(const std::string& path,
                                                          pf::Ref<pf::Error>* error);
std::optional<pf::Date> modDateOfFileAtPath(const std::string& path, pf::Ref<pf::Error>* error);
