#pragma once

#include <cstdint>

// Download states, as the downloads registry numbers them: 0 and 1 waiting, 2 downloading, 3
// and 4 finishing, 1000 done, 2000 failed.
inline constexpr int32_t kGXDownloadStateDownloading = 2;
inline constexpr int32_t kGXDownloadStateComplete = 1000;
inline constexpr int32_t kGXDownloadStateFailed = 2000;
// The context of a download that failed because the disk was full.
inline constexpr int32_t kGXDownloadStateContextDiskFull = -34;

// A download's state or byte count changed (object: the download).
inline constexpr const char* GXDownloadStateModifiedNotification = "GXDownloadStateModifiedNotification";
inline constexpr const char* GXDownloadBytesDownloadedModifiedNotification =
    "GXDownloadBytesDownloadedModifiedNotification";

// A download of a media item, as the downloads registry, rows and buttons see it. A download
// that is also an asset answers GXMediaAsset beside it.
class GXDownload {
public:
    virtual int32_t downloadState() const = 0;
    // The state as a row shows it: below 2 not started or paused, 2 downloading.
    virtual int32_t qualifiedDownloadState() const = 0;
    // The detail of a failed download's error.
    virtual int32_t downloadStateContext() const { return 0; }
    virtual uint64_t expectedSize() const { return 0; }
    virtual uint64_t byteCount() const { return 0; }
    // Seconds until it can start playing.
    virtual double timeUntilPlayable() const { return 0; }
    virtual void setPlayable(bool playable) { (void)playable; }
    virtual void pause() {}
    // Goes on with the download.
    virtual void resume() = 0;
    // A download of test content (the network speed test's), not of a title.
    virtual bool testContent() const { return false; }

protected:
    ~GXDownload() = default;
};
