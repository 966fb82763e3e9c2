#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <cstddef>
#include <vector>

class GXControl;
class WQUWendralArtLoader;
class WQUWendralPlaneDelegate;
struct WQUWendralPlaneImagePosition;
namespace pf {
class Animation;
class Timer;
}  // namespace pf

// One depth plane of the floating-artwork saver. While it pulls images it places a square tile
// every so often, as its table of placements says, and lets the tile rise from below the view to
// above it; a tile leaves the view when its rise ends. Main thread.
class WQUWendralPlane final : public pf::Object {
public:
    // The table is constant and outlives the plane; `count` is its number of entries.
    WQUWendralPlane(GXControl* planeLayer, const WQUWendralPlaneImagePosition* positionTable, size_t count);

    static constexpr const char* kRiseAnimationKey = "upwardMobility";

    WQUWendralArtLoader* provider() const { return _provider.get(); }
    // Owned; the one it replaces stops receiving images.
    void setProvider(pf::Ref<WQUWendralArtLoader> provider);
    bool pullsImages() const { return _pullsImages; }
    void setPullsImages(bool pulls);
    float zPosition() const { return _zPosition; }
    // Also moves the tiles in flight.
    void setZPosition(float z);
    // Width factor mx and height factor my of the space a tile crosses.
    pf::Size frameMultiplier() const { return _frameMultiplier; }
    void setFrameMultiplier(pf::Size multiplier) { _frameMultiplier = multiplier; }

    // A tile's rise ended; a finished one leaves the view, an interrupted one stays.
    void animationDidStopFinished(pf::Animation& animation, bool finished);

    const std::vector<pf::Ref<GXControl>>& photoLayers() const { return _photoLayers; }
    pf::Timer* pullTimer() const { return _pullTimer.get(); }
    size_t currentEntryIndex() const { return _currentEntryIndex; }
    size_t entryCount() const { return _entryCount; }
    WQUWendralPlaneDelegate* animationDelegate() const { return _animationDelegate.get(); }

private:
    ~WQUWendralPlane() override;

    void _updateImagePuller();
    void _createImagePuller();
    void _addNextImage(pf::Timer* timer);

    pf::Weak<GXControl> _planeLayer;
    pf::Ref<WQUWendralArtLoader> _provider;
    std::vector<pf::Ref<GXControl>> _photoLayers;
    pf::Ref<WQUWendralPlaneDelegate> _animationDelegate;
    pf::Ref<pf::Timer> _pullTimer;
    pf::Size _frameMultiplier{1, 1};
    float _zPosition = 0;
    bool _pullsImages = false;
    const WQUWendralPlaneImagePosition* _table;
    size_t _entryCount;
    size_t _currentEntryIndex = 0;
};
