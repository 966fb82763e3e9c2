#include "system/screensaver/WQUWendralControl.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDevice.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/demo/KRXRetailDemoModeManager.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"
#include "system/screensaver/WQUWendralArtLoader.h"
#include "system/screensaver/WQUWendralPlane.h"
#include "system/screensaver/WQUWendralPlaneImagePosition.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXScreen.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <random>

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// Each plane's loader: how many pictures it keeps ready and at most how many stretches of the
// collection it walks in turn.
constexpr int32_t kFrontQueueSize = 1, kMiddleQueueSize = 2, kBackQueueSize = 4;
constexpr int32_t kFrontSegmentCap = 3, kMiddleSegmentCap = 6, kBackSegmentCap = 12;

// A control's centre glides to where a turn moves it.
constexpr double kDriftDuration = 3.0;

}  // namespace

WQUWendralControl::WQUWendralControl() {
    std::random_device seed;
    _random = [engine = std::mt19937(seed())]() mutable { return uint32_t(engine()); };

    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    {
        // Made at the screen's size, the scene does not glide into place when the host lays it out.
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        setFrame(pf::Rect(pf::Point{0, 0}, GXScreen::drawingBounds().size));
        pf::Transaction::commit();
    }
    pf::Transform3D base;
    base.m34 = -1.0 / GXScaleWidthToScreen(1000);
    layer()->setSublayerTransform(base.translate(0, 0, GXScaleWidthToScreen(-1400)));

    _frontPlane = pf::make<WQUWendralPlane>(this, kWQUWendralFrontPlanePositions, std::size(kWQUWendralFrontPlanePositions));
    _middlePlane = pf::make<WQUWendralPlane>(this, kWQUWendralMiddlePlanePositions, std::size(kWQUWendralMiddlePlanePositions));
    _backPlane = pf::make<WQUWendralPlane>(this, kWQUWendralBackPlanePositions, std::size(kWQUWendralBackPlanePositions));
    _addProviderToPlaneWithMaxImageSize(*_frontPlane, {600, 600});
    _addProviderToPlaneWithMaxImageSize(*_middlePlane, {300, 300});
    _addProviderToPlaneWithMaxImageSize(*_backPlane, {200, 200});
    _frontPlane->setFrameMultiplier({1.02, 2.9});
    _frontPlane->setZPosition(GXScaleWidthToScreen(1400));
    _middlePlane->setFrameMultiplier({1.2, 3.0});
    _middlePlane->setZPosition(GXScaleWidthToScreen(400));
    _backPlane->setFrameMultiplier({1.2, 3.5});
    _backPlane->setZPosition(GXScaleWidthToScreen(-1100));

    auto glide = PFBasicAnimation::animationWithKeyPath("position");
    glide->setDuration(kDriftDuration);
    glide->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    setActions(pf::Value::dictionary({{"position", pf::Value(pf::Ref<pf::Object>(glide))}}));

    notifications().addObserverSelectorNameObject(this, &WQUWendralControl::_screenSaverCacheUpdated,
                                                  KRXScreenSaverPrefetchCompleteNotification, nullptr);
    // The cloud photo client may come and go; its updates are told apart by the client's type.
    notifications().addObserverSelectorNameObject(this, &WQUWendralControl::_halvernDataClientUpdated,
                                                  kKRXDataClientDataUpdateNotification, nullptr);
    _requestScreenSaverData();
}

WQUWendralControl::~WQUWendralControl() {
    notifications().removeObserver(this);
    if (_spinTimer) _spinTimer->invalidate();
    setPlanesPullImages(false);
}

void WQUWendralControl::setRandomSource(std::function<uint32_t()> random) {
    if (random) _random = std::move(random);
}

void WQUWendralControl::_addProviderToPlaneWithMaxImageSize(WQUWendralPlane& plane, pf::Size maxSize) {
    auto loader = pf::make<WQUWendralArtLoader>();
    loader->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    loader->setMaxSize(maxSize);
    loader->setRandomize(true);
    notifications().addObserverSelectorNameObject(this, &WQUWendralControl::_queueReady,
                                                  GXImageLoaderQueueReadyNotification, loader.get());
    plane.setProvider(loader);
}

// MARK: Photo source

void WQUWendralControl::_requestScreenSaverData() {
    notifications().removeObserverNameObject(this, KRXScreenSaverDataReadyNotification, nullptr);
    notifications().addObserverSelectorNameObject(this, &WQUWendralControl::_screenSaverDataReady,
                                                  KRXScreenSaverDataReadyNotification, nullptr);
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive());
}

void WQUWendralControl::_screenSaverDataReady(pf::Notification* notification) {
    notifications().removeObserverNameObject(this, KRXScreenSaverDataReadyNotification, nullptr);
    pf::Ref<pf::Object> object = notification->userInfo()[KRXScreenSaverProviderKey].objectValue();
    auto* provider = dynamic_cast<GXProvider*>(object.get());
    setProvider(provider ? pf::IRef<GXProvider>(object, provider) : nullptr);
}

void WQUWendralControl::_screenSaverCacheUpdated(pf::Notification*) { _requestScreenSaverData(); }

void WQUWendralControl::_halvernDataClientUpdated(pf::Notification* notification) {
    auto* client = dynamic_cast<KRXDataClient*>(notification->object());
    if (!client || client->clientType() != kKRXDataClientTypeCloudPhotos) return;
    const pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    if (KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive) != KRXScreenSaverArchiverTypeHalvern) return;
    _requestScreenSaverData();
}

int32_t WQUWendralControl::_segmentCountForDataCountCap(int32_t dataCount, int32_t cap) {
    return std::min(std::max(dataCount / 2, 1), cap);
}

void WQUWendralControl::setProvider(pf::IRef<GXProvider> provider) {
    const int32_t count = provider ? provider->dataCount() : 0;
    struct Feed {
        WQUWendralPlane* plane;
        int32_t queueSize;
        int32_t segmentCap;
    };
    const Feed feeds[] = {{_frontPlane.get(), kFrontQueueSize, kFrontSegmentCap},
                          {_middlePlane.get(), kMiddleQueueSize, kMiddleSegmentCap},
                          {_backPlane.get(), kBackQueueSize, kBackSegmentCap}};
    for (const Feed& feed : feeds) {
        WQUWendralArtLoader* loader = feed.plane->provider();
        loader->flushQueue();
        loader->setQueueSize(feed.queueSize);
        loader->setSegmentCount(_segmentCountForDataCountCap(count, feed.segmentCap));
        loader->setProvider(provider);
    }
}

// MARK: Start and stop

bool WQUWendralControl::_allQueuesReady() const {
    return _frontPlane->provider()->queueReady() && _middlePlane->provider()->queueReady() &&
           _backPlane->provider()->queueReady();
}

void WQUWendralControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _startWhenReady();
    // A shop's box goes back to the demo's state each time a saver comes up.
    if (KRXDevice::isStoreDemoMode()) KRXRetailDemoModeManager::sharedInstance()->performRetailReset();
}

void WQUWendralControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    _stopUpdates();
}

void WQUWendralControl::_startWhenReady() {
    if (!_allQueuesReady()) {
        _waitingForQueue = true;
        return;
    }
    _waitingForQueue = false;
    if (!active()) return;
    if (_spinTimer) _spinTimer->invalidate();
    pf::Weak<WQUWendralControl> weak(this);
    _spinTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_spinFrequency, true, [weak](pf::Timer* timer) {
        if (auto control = weak.strongRef()) control->_fireSpinAnimation(timer);
    });
    setPlanesPullImages(true);
}

void WQUWendralControl::_queueReady(pf::Notification*) {
    if (_waitingForQueue) _startWhenReady();
}

void WQUWendralControl::_stopUpdates() {
    if (_spinTimer) _spinTimer->invalidate();
    _spinTimer = nullptr;
    setPlanesPullImages(false);
}

void WQUWendralControl::setPlanesPullImages(bool pulls) {
    for (WQUWendralPlane* plane : {_frontPlane.get(), _middlePlane.get(), _backPlane.get()})
        if (plane) plane->setPullsImages(pulls);
}

// MARK: The turn

float WQUWendralControl::_rotationForFrameTotalFrameCountDirectionFactor(int frame, int totalFrameCount,
                                                                        float directionFactor) {
    if (totalFrameCount <= 0) return 0;
    const float t = (float(frame) / float(totalFrameCount)) * 3.0f;
    const float full = directionFactor * 2.0f * std::numbers::pi_v<float>;
    if (t < 1.5f) {
        const float u = 2.0f * t / 3.0f;
        return full * 0.5f * u * u * u;
    }
    const float u = (t - 3.0f) * 2.0f / 3.0f;
    return full * (0.5f * u * u * u + 1.0f);
}

float WQUWendralControl::_zTranslationForFrameTotalFrameCount(int frame, int totalFrameCount) {
    if (totalFrameCount <= 0) return 0;
    const float t = (float(frame) / float(totalFrameCount)) * 3.0f;
    const float depth = GXScaleWidthToScreen(-1100);
    const float u = 4.0f * t / 3.0f;
    auto cube = [](float v) { return v * v * v; };
    if (t < 0.75f) return 0.5f * depth * cube(u);
    if (t < 1.5f) return depth * (0.5f * cube(u - 2.0f) + 1.0f);
    if (t < 2.25f) return depth * (-0.5f * cube(u - 2.0f) + 1.0f);
    return -0.5f * depth * cube(u - 4.0f);
}

void WQUWendralControl::_fireSpinAnimation(pf::Timer*) {
    const double screenWidth = GXScreen::drawingBounds().size.width;
    const pf::Point centre = center();
    const double r = double(_random() % 1000) / 1000.0;
    const double drift = r * screenWidth * 0.05;
    // The scene drifts back towards the middle, turning against the way it moves.
    const bool leftOfMiddle = centre.x < screenWidth * 0.5;
    const double newX = leftOfMiddle ? centre.x + drift : centre.x - drift;
    const float direction = leftOfMiddle ? -1.0f : 1.0f;

    const pf::Transform3D base = layer()->sublayerTransform();
    pf::Value frames = pf::Value::array();
    for (int frame = 0; frame < kSpinFrameCount; ++frame) {
        const double angle = _rotationForFrameTotalFrameCountDirectionFactor(frame, kSpinFrameCount, direction);
        const double z = _zTranslationForFrameTotalFrameCount(frame, kSpinFrameCount);
        frames.append(pf::valueWithTransform(
            base.rotate(angle, 0, -1, 0).translate(z * std::sin(angle), 0, z * std::cos(angle))));
    }
    auto spin = pf::KeyframeAnimation::animationWithKeyPath("sublayerTransform");
    spin->setValues(frames);
    spin->setDuration(kSpinDuration);
    addAnimationForKey(spin, kSpinAnimationKey);
    setCenter({newX, centre.y});
}
