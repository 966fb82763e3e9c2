#pragma once

#include <cstdint>

// A download of a media item, as rows and buttons see it. Its states are the downloads
// registry's numbers; 1000 is complete.
inline constexpr int32_t kGXDownloadStateComplete = 1000;
inline constexpr const char* GXDownloadStateModifiedNotification = "GXDownloadStateModifiedNotification";
inline constexpr const char* GXDownloadBytesDownloadedModifiedNotification =
    "GXDownloadBytesDownloadedModifiedNotification";

class GXDownload {
public:
    virtual int32_t downloadState() const = 0;
    // The state as a row shows it: below 2 not started or paused, 2 downloading.
    virtual int32_t qualifiedDownloadState() const = 0;
    virtual double timeUntilPlayable() const { return 0; }
    // Goes on with the download.
    virtual void resume() = 0;

protected:
    ~GXDownload() = default;
};
