#pragma once

#include <cstdint>
#include <string>

// The room a file takes on disk (allocated blocks × 512), which is what a cache limit is about:
// a sparse file counts only the blocks it holds. `status` is 0, or the errno of a failed lstat.
uint64_t krx_onDiskSizeOfFileAtPathStatus(const std::string& path, int* status);
