#pragma once

class KRXDataItem;

// Told by the video cache how the item it prepares is getting on. The cache has one delegate at
// a time (the playback screen or the store's acquisition screen). Main thread.
class KRXVideoCacheManagerDelegate {
public:
    // The item can be played now; `item` may be null when the caller only knows that the current
    // one is ready.
    virtual bool handleAssetReadyToPlay(KRXDataItem* item) = 0;
    virtual bool handleAssetFailedToLoad(KRXDataItem* item) = 0;

protected:
    ~KRXVideoCacheManagerDelegate() = default;
};
