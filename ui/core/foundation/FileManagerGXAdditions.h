#pragma once

#include "platform/base/Date.h"
#include "platform/base/Error.h"

#include <optional>
#include <string>

// Where the shell keeps its files on the box, and two folder operations.

// "<user caches>/Vimmera"; computed once. Without a caches folder, a private folder (mode 0700)
// made under the box root for this process.
const std::string& cachePath();
const std::string& videoCachePath();   // cachePath + "/Video"
const std::string& mediaFolderPath();  // cachePath + "/VimmeraMedia"
const std::string& preferencesPath();  // "<user library>/Preferences"
const std::string& ourApplicationSupportPath();  // "<user application support>/Dorvane"

// Removes everything inside the folder, going on past failures (each is logged; the last one is
// given back). False when an entry could not be removed or the folder cannot be listed; true
// for an empty or missing folder.
[[nodiscard]] bool removeContentsOfDirectoryAtPath(const std::string& path, pf::Ref<pf::Error>* error);
// The latest modification date of the folder's entries; entries that cannot be read are logged
// and skipped (the last such error is given back). nullopt when no entry could be read.
std::optional<pf::Date> mostRecentModDateInDirectoryAtPath(const std::string& path,
                                                          pf::Ref<pf::Error>* error);
std::optional<pf::Date> modDateOfFileAtPath(const std::string& path, pf::Ref<pf::Error>* error);
