#pragma once

#include "platform/base/Forward.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Unpacks a downloaded payload archive (any format libarchive reads) into a folder. Only regular
// files and folders are taken; an entry with an absolute path, a ".." component, a link, a
// device or any other kind refuses the whole archive, and so does one whose contents would pass
// `maximumBytes`. Every path is checked to stay under `destination`, which must not exist yet;
// after a refusal nothing of the archive is left there.
namespace as {

// Calls `progress` with the fraction of `maximumBytes` unpacked so far; may be empty.
[[nodiscard]] bool unarchiveFile(const std::string& archivePath, const std::string& destination,
                                 uint64_t maximumBytes, const std::function<void(double)>& progress,
                                 pf::Ref<pf::Error>* error);
// The same checks over an archive in memory, writing nothing: for the fuzzer and for tests.
[[nodiscard]] bool checkArchiveData(std::string_view data, uint64_t maximumBytes, pf::Ref<pf::Error>* error);

}  // namespace as
