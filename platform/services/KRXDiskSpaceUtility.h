#pragma once

#include <cstdint>
#include <optional>

// Free space and size of the media partition, which on this box is the file system holding the
// box root. Tests script either figure. Any thread.
class KRXDiskSpaceUtility {
public:
    static uint64_t mediaFreeSpace();
    static uint64_t mediaCapacity();

    // nullopt goes back to the file system's own figures.
    static void setScriptedFreeSpaceForTesting(std::optional<uint64_t> bytes);
    static void setScriptedCapacityForTesting(std::optional<uint64_t> bytes);
};
