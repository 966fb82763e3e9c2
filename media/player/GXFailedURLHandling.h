#pragma once

class PFAssetResourceLoadingRequest;

// An object the system player hands the media requests it cannot load itself: the wireless
// receiver's agent asks the sending device for them. Called on a dispatch queue, not the main
// thread.
class GXFailedURLHandling {
public:
    // True when the request was taken on and will be finished later.
    virtual bool handleFailedURLRequest(PFAssetResourceLoadingRequest* request) = 0;

protected:
    ~GXFailedURLHandling() = default;
};
