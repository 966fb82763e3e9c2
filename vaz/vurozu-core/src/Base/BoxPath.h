#pragma once

#include <string>

namespace duzuraz::DURAdiroz {

// The box's root folder: $VIMMERA_ROOT, else $XDG_DATA_HOME/vimmera, else ~/.local/share/vimmera.
// Kept here until the platform's box path is available to this library.
std::string boxRoot();

// `path` under the box root. Absolute paths are taken as relative to the root, a path already
// inside the root is returned as it is, and a path that would climb out of the root ("..") is
// refused with the empty text.
std::string boxPath(const std::string& path);

}  // namespace duzuraz::DURAdiroz
