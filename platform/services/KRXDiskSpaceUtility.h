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

    // How the partition is shared out: 0 normally, 1 on a shop's demonstration box. The mode is
    // kept for whoever asks; on this machine the repositories keep their sizes in either.
    static void setMode(int32_t mode);
    static int32_t mode();

    // nullopt goes back to the file system's own figures.
    static void setScriptedFreeSpaceForTesting(std::optional<uint64_t> bytes);
    static void setScriptedCapacityForTesting(std::optional<uint64_t> bytes);
};
