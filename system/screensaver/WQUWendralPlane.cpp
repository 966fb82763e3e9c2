/*
 * Keeps square tiles rising through one view. Turning pulling on places a tile at once, and each
 * placement arms a one-shot timer for the next, with the wait taken from the entry just used. A
 * tile stays in the list from its placement until the shared delegate reports that its rise
 * finished, and then leaves both list and view. Turning pulling off breaks only the timer chain,
 * so tiles already in flight carry on.
 */
#include "system/screensaver/WQUWendralPlane.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "system/screensaver/WQUWendralArtLoader.h"
#include "system/screensaver/WQUWendralPlaneDelegate.h"
#include "system/screensaver/WQUWendralPlaneImagePosition.h"
#include "ui/core/controls/GXControl.h"

#include <algorithm>

namespace {

// The tiles' rising speed: 84 points a second on a 1080-line screen.
double riseSpeed() { return KRXNormToHeight(KRXNormFromHeight(84.0, kKRXReferenceResolution1080)); }

// An entry's spacing over this is the delay to the next tile in seconds: 0.3 gives 10 s.
constexpr double kSpacingPerSecond = 0.03;

}  // namespace

// A null table forces the count to zero, so the checks of _entryCount also guard the table reads.
WQUWendralPlane::WQUWendralPlane(GXControl* planeLayer, const WQUWendralPlaneImagePosition* positionTable, size_t count)
    : _planeLayer(planeLayer),
      _animationDelegate(pf::make<WQUWendralPlaneDelegate>(this)),
      _table(positionTable),
      _entryCount(positionTable ? count : 0) {}

WQUWendralPlane::~WQUWendralPlane() {
    // Rises still in flight may hold the delegate longer than the plane lives, so it is detached
    // first.
    _animationDelegate->setPlane(nullptr);
    if (_pullTimer) _pullTimer->invalidate();
    if (_provider) _provider->invalidate();
}

void WQUWendralPlane::setProvider(pf::Ref<WQUWendralArtLoader> provider) {
    // Without this check, setting the same loader again would invalidate the one that stays in
    // use.
    if (provider == _provider) return;
    if (_provider) _provider->invalidate();
    _provider = std::move(provider);
}

void WQUWendralPlane::setPullsImages(bool pulls) {
    // A repeated true must not place an extra tile or restart the wait.
    if (pulls == _pullsImages) return;
    _pullsImages = pulls;
    _updateImagePuller();
}

void WQUWendralPlane::setZPosition(float z) {
    if (z == _zPosition) return;
    _zPosition = z;
    for (const auto& tile : _photoLayers) tile->layer()->setZPosition(z);
}

void WQUWendralPlane::_updateImagePuller() {
    // Dropping the old timer first keeps a single chain running. The entry index is left alone, so
    // pulling resumes in the table where it stopped.
    if (_pullTimer) _pullTimer->invalidate();
    _pullTimer = nullptr;
    if (_pullsImages) _addNextImage(nullptr);
}

void WQUWendralPlane::_createImagePuller() {
    if (_entryCount == 0) return;
    const double delay = _table[_currentEntryIndex].spacing / kSpacingPerSecond;
    // The plane owns the timer, so a strong capture in its block would keep both alive.
    pf::Weak<WQUWendralPlane> weak(this);
    _pullTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(delay, false, [weak](pf::Timer* timer) {
        if (auto plane = weak.strongRef()) plane->_addNextImage(timer);
    });
}

void WQUWendralPlane::_addNextImage(pf::Timer*) {
    _pullTimer = nullptr;
    pf::Ref<GXControl> view = _planeLayer.strongRef();
    // Returning here arms no timer, so the chain ends until pulling is switched off and on again.
    if (!view || _entryCount == 0) return;
    pf::Ref<WQUWendralPlane> protectedThis(this);

    // The queue may be empty just now; the tile goes up without a picture and the rhythm holds.
    pf::Ref<KRXImage> image = _provider ? _provider->nextImage() : nullptr;
    pf::Rect bounds = view->bounds();
    // The first tile can come before any layout; the parent goes first because it may size this
    // view.
    if (bounds.size.width <= 0 || bounds.size.height <= 0) {
        if (GXControl* parent = view->superview()) parent->layoutIfNeeded();
        view->layoutIfNeeded();
        bounds = view->bounds();
    }
    const double w = bounds.size.width;
    const double h = bounds.size.height;
    const WQUWendralPlaneImagePosition& entry = _table[_currentEntryIndex];
    const double side = 0.48 * w;
    const double x = w * 0.5 + entry.xFactor * (w * 0.5 + w * _frameMultiplier.width * 0.5);
    // The centre starts half a side outside one edge and ends half a side outside the other. For a
    // 1920 by 1080 view with multipliers of 1, side is 921.6 and y runs from -460.8 to 1540.8; at
    // 84 points a second that takes about 23.8 s. An xFactor of 0.21 puts x at 960 + 0.21 * 1920 =
    // 1363.2.
    const double y0 = (h - h * _frameMultiplier.height - side) * 0.5;
    const double y1 = y0 + h * _frameMultiplier.height + side;

    auto tile = GXControl::control();
    {
        // A new tile takes its place at once; only the rise below moves it.
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        tile->setBounds({0, 0, side, side});
        tile->setContentMode(1);
        tile->layer()->setContentsGravity("resizeAspect");
        if (image) tile->layer()->setContents(image->image());
        tile->setCenter({x, y0});
        tile->layer()->setZPosition(_zPosition);
        pf::Transaction::commit();
    }
    const double speed = riseSpeed();
    auto rise = PFBasicAnimation::animationWithKeyPath("position");
    rise->setToValue(pf::valueWithPoint({x, y1}));
    rise->setDuration(speed > 0 ? (y1 - y0) / speed : 0);
    // The animation has to stay attached after its end, because the stop handler finds the tile by
    // looking it up under its key.
    rise->setRemovedOnCompletion(false);
    rise->setFillMode(pf::FillMode::Both);
    rise->setDelegate(pf::IRef<pf::AnimationDelegate>(_animationDelegate));
    tile->addAnimationForKey(rise, kRiseAnimationKey);
    view->addSubview(tile);
    _photoLayers.push_back(tile);

    // Armed before the index moves on, so the wait belongs to the tile just placed.
    _createImagePuller();
    if (++_currentEntryIndex >= _entryCount) _currentEntryIndex = 0;
}

void WQUWendralPlane::animationDidStopFinished(pf::Animation& animation, bool finished) {
    if (!finished) return;
    // All tiles share one key and one delegate, so only the identity of the animation tells them
    // apart.
    auto it = std::find_if(_photoLayers.begin(), _photoLayers.end(), [&](const pf::Ref<GXControl>& tile) {
        return tile->animationForKey(kRiseAnimationKey) == &animation;
    });
    if (it == _photoLayers.end()) return;
    // Copied before the erase, which invalidates the iterator.
    pf::Ref<GXControl> tile = *it;
    _photoLayers.erase(it);
    tile->removeFromSuperview();
}
