#pragma once

#include "ui/core/controls/GXControl.h"

#include <vector>

class GXImageProxy;
class GXMediaParadeLayer;
class GXMediaParadeProvider;
namespace pf {
class Notification;
}

// A collection's artwork as a procession: the control the previews make and feed with image
// proxies. It runs while active; deactivation pauses, empties and flushes it.
class GXMediaParadeControl : public GXControl {
public:
    GXMediaParadeControl();

    void setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies);
    std::vector<pf::IRef<GXImageProxy>> imageProxies() const;
    bool serializeArtwork() const { return _serializeArtwork; }
    // In the given order rather than a random one.
    void setSerializeArtwork(bool serialize);
    void setDeletterboxAssetArtwork(bool deletterbox);

    GXMediaParadeLayer* mediaParadeLayer() const { return _mediaParadeLayer.get(); }
    GXMediaParadeProvider* provider() const { return _provider.get(); }
    bool waitingForQueue() const { return _waitingForQueue; }
    bool pumpPrimed() const { return _pumpPrimed; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~GXMediaParadeControl() override;

private:
    void _startFeedingWhenQueueReady();
    void _queueReady(pf::Notification* notification);
    void _startFeeding();

    pf::Ref<GXMediaParadeLayer> _mediaParadeLayer;
    pf::Ref<GXMediaParadeProvider> _provider;
    bool _waitingForQueue = false;
    bool _pumpPrimed = false;
    bool _serializeArtwork = false;
};
