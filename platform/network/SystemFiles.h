#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// The kernel's files that the network and power layers read (/proc/net, /sys/class/net,
// /sys/class/thermal), looked up under a root that tests point at a folder of fixtures. The root
// is "" (the machine's own files) unless set. Any thread.
namespace SystemFiles {

std::string path(std::string_view systemPath);
// Empty puts the machine's own files back.
void setRootForTesting(std::string root);

// The whole file, or nullopt when it cannot be read. Kernel files report a size of 0, so the
// file is read to its end; at most `limit` bytes are kept.
std::optional<std::string> read(std::string_view systemPath, size_t limit = 1 << 20);

}  // namespace SystemFiles
}  // namespace pf
