#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <functional>

class GXProvider;
class WQUWendralArtLoader;
class WQUWendralPlane;
namespace pf {
class Notification;
class Timer;
struct Transform3D;
}  // namespace pf

// The floating-artwork saver's scene: a black, three-dimensional space in which square tiles of
// the chosen photos rise on three depth planes, while the whole scene turns once around its
// vertical axis every spinFrequency seconds and drifts a little sideways. It asks the archiver
// for the stored photo source and feeds the three planes' loaders from its provider; it starts
// turning and placing tiles once it is active and every loader's queue is full. Main thread.
class WQUWendralControl final : public GXControl {
public:
    WQUWendralControl();

    static constexpr const char* kSpinAnimationKey = "zRot";
    static constexpr int kSpinFrameCount = 90;
    static constexpr double kSpinDuration = 3.0;

    // Spreads the provider's photos over the three planes' loaders.
    void setProvider(pf::IRef<GXProvider> provider);
    float spinFrequency() const { return _spinFrequency; }
    void setSpinFrequency(float seconds) { _spinFrequency = seconds; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;

    WQUWendralPlane* frontPlane() const { return _frontPlane.get(); }
    WQUWendralPlane* middlePlane() const { return _middlePlane.get(); }
    WQUWendralPlane* backPlane() const { return _backPlane.get(); }
    pf::Timer* spinTimer() const { return _spinTimer.get(); }
    bool waitingForQueue() const { return _waitingForQueue; }
    // The source of the sideways drift; any uniform 32-bit generator serves. Tests fix it.
    void setRandomSource(std::function<uint32_t()> random);

    // Steps of the turn, reachable for the spin timer and for tests.
    void _fireSpinAnimation(pf::Timer* timer);
    static float _zTranslationForFrameTotalFrameCount(int frame, int totalFrameCount);
    static float _rotationForFrameTotalFrameCountDirectionFactor(int frame, int totalFrameCount, float directionFactor);
    // The segment count a loader is asked for: half the photos, at least 1, at most `cap`.
    static int32_t _segmentCountForDataCountCap(int32_t dataCount, int32_t cap);

private:
    ~WQUWendralControl() override;

    bool _allQueuesReady() const;
    void _startWhenReady();
    void _stopUpdates();
    void _queueReady(pf::Notification* notification);
    void _addProviderToPlaneWithMaxImageSize(WQUWendralPlane& plane, pf::Size maxSize);
    void _requestScreenSaverData();
    void _screenSaverCacheUpdated(pf::Notification* notification);
    void _halvernDataClientUpdated(pf::Notification* notification);
    void _screenSaverDataReady(pf::Notification* notification);
    void setPlanesPullImages(bool pulls);

    pf::Ref<WQUWendralPlane> _frontPlane;
    pf::Ref<WQUWendralPlane> _middlePlane;
    pf::Ref<WQUWendralPlane> _backPlane;
    pf::Ref<pf::Timer> _spinTimer;
    float _spinFrequency = 60;
    bool _waitingForQueue = false;
    std::function<uint32_t()> _random;
};
