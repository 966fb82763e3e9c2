#pragma once

#include <cstdint>
#include <optional>

// Asked of whoever keeps caches on the media partition before the update engine downloads an
// update (posted on the main thread, no sender): user-info KRXSWUDiskSpaceKey holds the bytes
// wanted (unsigned 64-bit).
inline constexpr const char* KRXSWUDiskSpaceRequest = "KRXSWUDiskSpaceRequest";
inline constexpr const char* KRXSWUDiskSpaceKey = "KRXSWUDiskSpaceKey";

// Free space and size of the media partition, which on this box is the file system holding the
// box root, and the sizes of the streamed-media repositories carved from it. Tests script either
// figure. Any thread.
class KRXDiskSpaceUtility {
public:
    static uint64_t mediaFreeSpace();
    static uint64_t mediaCapacity();

    // The repository of long content (local files and rentals): a quarter of the partition, at
    // most 8 GiB; one entry at most 6 GiB and never more than the repository.
    static uint64_t primaryStreamedMediaRepositorySize();
    static uint64_t primaryStreamedMediaRespositoryMaxFileSize();
    // The repository of everything else: a twentieth, at most 1 GiB; one entry at most 512 MiB.
    static uint64_t shortContentStreamedMediaRepositorySize();
    static uint64_t shortContentStreamedMediaRespositoryMaxFileSize();

    // nullopt goes back to the file system's own figures.
    static void setScriptedFreeSpaceForTesting(std::optional<uint64_t> bytes);
    static void setScriptedCapacityForTesting(std::optional<uint64_t> bytes);
};
