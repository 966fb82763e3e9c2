/*
 * Shows one picture that may arrive late, with up to three badges and an optional title laid over
 * it. Activation, an explicit load or a layout pass asks the proxy and the image manager for a
 * picture; one found at once goes straight on, and one still loading comes back through image
 * notifications. Pictures larger than wanted pass through a background crop or downsample task,
 * and _setImage then stores the result and announces it. _updateContents picks what the layer
 * displays, falling back to substitutes while _image is empty, and asks for layout. Layout
 * computes _currentImageRect, from which badges, title and focus cursor take their positions.
 */
#include "ui/controls/GXAsyncImageControl.h"

#include "media/images/GXImageManagerInterface.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/theme/GXInitialsArtwork.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// These values arrive as plain integers, and the switches below also handle 5 to 12, the edge and
// corner placements, as literals. A new mode has to be added both to gravityForContentMode and to
// the switch in _updateImageRect, or the drawn picture and the computed rectangle will disagree.
constexpr int kContentModeScaleToFill = 0;
constexpr int kContentModeAspectFit = 1;
constexpr int kContentModeAspectFill = 2;
constexpr int kContentModeCenter = 4;

// Where the compositor puts contents for each content mode, in the framework's y-up geometry.
std::string_view gravityForContentMode(int mode) {
    switch (mode) {
    case kContentModeAspectFit: return "resizeAspect";
    case kContentModeAspectFill: return "resizeAspectFill";
    case kContentModeCenter: return "center";
    case 5: return "bottom";
    case 6: return "top";
    case 7: return "left";
    case 8: return "right";
    case 9: return "bottomLeft";
    case 10: return "bottomRight";
    case 11: return "topLeft";
    case 12: return "topRight";
    // Scale to fill lands here along with any unlisted value, so an unknown mode stretches the
    // picture over the whole layer.
    default: return "resize";
    }
}

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

}  // namespace

pf::Ref<GXAsyncImageControl> GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy> proxy) {
    auto control = pf::make<GXAsyncImageControl>();
    control->setImageProxy(std::move(proxy));
    return control;
}

// The image goes in without a proxy. _performDeactivation releases a picture only when a proxy
// exists to fetch it again, so one supplied this way survives deactivation.
pf::Ref<GXAsyncImageControl> GXAsyncImageControl::imageControlWithImage(pf::Ref<KRXImage> image) {
    auto control = pf::make<GXAsyncImageControl>();
    control->_setImage(std::move(image));
    return control;
}

GXAsyncImageControl::GXAsyncImageControl() = default;

// The observer entries, the timer and the task can outlive this object, so each is detached here.
// The picture still held is handed to the dispose block last, giving the block's owner its final
// chance to reclaim it.
GXAsyncImageControl::~GXAsyncImageControl() {
    notifications().removeObserver(this);
    if (_activationDelayTimer) _activationDelayTimer->invalidate();
    if (_imageProcessingTask) _imageProcessingTask->cancel();
    if (_image) _disposeImage(_image.get());
}

// Large needs only one side over 600, while the two small classes need both sides within their
// limit. So 100x100 is a thumbnail, 100x101 is small, 300x301 and 600x600 are medium, and 601x50
// is large.
uint32_t GXAsyncImageControl::imageSizeCodeForSize(pf::Size size) {
    if (size.width > 600 || size.height > 600) return GXImageSizeLarge;
    if (size.width <= 100 && size.height <= 100) return GXImageSizeThumbnail;
    if (size.width <= 300 && size.height <= 300) return GXImageSizeSmall;
    return GXImageSizeMedium;
}

// The badge dictionary is keyed by string, so position 2 is stored under "BadgePosition_2". Every
// lookup goes through this function to keep the keys identical.
std::string GXAsyncImageControl::_badgeKeyForBadgePosition(int32_t position) {
    return pf::format("BadgePosition_%d", position);
}

void GXAsyncImageControl::setDefaultImage(pf::Ref<KRXImage> image) {
    _defaultImage = std::move(image);
    _updateContents();
}

void GXAsyncImageControl::setAltImageProxyAltSize(pf::IRef<GXImageProxy> proxy, uint32_t size) {
    _altImageProxy = std::move(proxy);
    _altImageProxySize = size;
    _updateContents();
}

// Only the flag changes here; the shift itself is worked out in _updateImageRect on the next
// layout pass. Without a picture there is nothing to move, so no layout is requested.
void GXAsyncImageControl::setImageAlignsToBottom(bool aligns) {
    if (aligns == _imageAlignsToBottom) return;
    _imageAlignsToBottom = aligns;
    if (_image) setNeedsLayout();
}

// An empty answer from the proxy counts as not available, so callers move on to the next
// substitute.
bool GXAsyncImageControl::altImageAvailable() const {
    if (!_altImageProxy) return false;
    return _altImageProxy->imageForImageSizeIsAvailable(_altImageProxySize).value_or(false);
}

pf::Ref<KRXImage> GXAsyncImageControl::altImage() const {
    return _altImageProxy ? _altImageProxy->imageForImageSize(_altImageProxySize) : nullptr;
}

// Fetching.

pf::Size GXAsyncImageControl::_preferredImageSize() const {
    // The explicit size is stored in normalized units and counts only if both sides convert to
    // something other than zero. Otherwise the current bounds decide, which means the result can
    // be empty before the first layout.
    pf::Size converted = KRXNormToSize(_preferredImageSizeNorm);
    if (converted.width != 0 && converted.height != 0) return converted;
    return bounds().size;
}

void GXAsyncImageControl::loadImage() {
    // The flag is set before fetching because the fetch gives up on an empty size.
    // layoutSubcontrols sees the flag later and tries again once the control has bounds.
    _okToLoadImage = true;
    _fetchPreferredSizeImage();
}

void GXAsyncImageControl::_fetchPreferredSizeImage() {
    pf::Size P = _preferredImageSize();
    // Leaving before _imageLoadRequested is set matters: a request marked as made with no size
    // would stop layout from ever retrying it.
    if (P.width == 0 || P.height == 0) return;
    {
        // Test and set happen under one lock so that two callers cannot both start a load. The
        // lock is released before the fetch itself, which may run observers and other methods of
        // this class.
        std::lock_guard<std::mutex> guard(_lock);
        if (_imageLoadRequested || _image || !_imageProxy) return;
        _imageLoadRequested = true;
    }
    // An immediate result still goes through the size check. With none, the display is refreshed
    // so a substitute or the spinner can stand in until a notification brings the picture.
    pf::Ref<KRXImage> image = _imageOfSize(imageSizeCodeForSize(P));
    if (image)
        _checkImageSize(std::move(image));
    else
        _updateContents();
}

void GXAsyncImageControl::_fetchCachedThumbnailImage() {
    std::optional<std::string> imageID;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (!_imageProxy) return;
        // The search stops at the first size that has an identifier, whether or not its picture is
        // cached. If only small and medium have one, small is looked up, and a miss there does not
        // lead on to medium. Large is not considered.
        for (GXImageSize code : {GXImageSizeThumbnail, GXImageSizeSmall, GXImageSizeMedium})
            if ((imageID = _imageProxy->imageIDForImageSize(code))) break;
    }
    if (!imageID) return;
    // This path only asks the image manager and never asks the proxy for the picture itself, so a
    // miss leaves the control as it was and a later full fetch is still possible.
    if (auto cached = _getImageFromImageManagerNamedWithSize(*imageID, bounds().size))
        _setImage(std::move(cached));
}

pf::Ref<KRXImage> GXAsyncImageControl::_getImageFromImageManagerNamedWithSize(const std::string& imageID,
                                                                            pf::Size size) const {
    auto* manager = GXImageManagerInterface::generalPurposeManager();
    if (!manager) return nullptr;
    return _cropAndFill ? manager->imageNamedCroppedToSizeCreate(imageID, size, false)
                        : manager->imageNamedScaledToSize(imageID, size);
}

// The caller must have checked that _imageProxy is set. A null result means either that the proxy
// names no artwork, in which case _imageID is left alone, or that the picture is expected later by
// notification.
pf::Ref<KRXImage> GXAsyncImageControl::_imageOfSize(uint32_t size) {
    std::optional<std::string> imageID = _imageProxy->imageIDForImageSize(size);
    // Medium serves as the fallback when the wanted size has no identifier. The local size is
    // changed too, so the request and _requestedSize below refer to what was really asked for.
    if (!imageID && size != GXImageSizeMedium) {
        size = GXImageSizeMedium;
        imageID = _imageProxy->imageIDForImageSize(size);
    }
    if (!imageID) return nullptr;
    pf::Size P = _preferredImageSize();
    // A picture already held at the preferred size returns before any observer is registered,
    // since nothing further needs to arrive.
    if (auto cached = _getImageFromImageManagerNamedWithSize(*imageID, P)) return cached;

    // The identifier and the observers must be in place before the proxy is asked for the picture.
    // A notification posted during that call would otherwise find no listener, or be dropped by
    // the handlers because _imageID does not match.
    _imageID = imageID;
    if (!_observingImages) {
        _observingImages = true;
        notifications().addObserverSelectorNameObject(this, &GXAsyncImageControl::_imageUpdated, GXImageUpdated, nullptr);
        notifications().addObserverSelectorNameObject(this, &GXAsyncImageControl::_imageUnavailable, GXImageNotAvailable,
                                               nullptr);
    }
    pf::Ref<KRXImage> image = _imageProxy->imageForImageSize(size);
    // Kept so that cancelImageLoading can name the same size to the proxy, and so that
    // _updateContents can ask for a default image of that size.
    _requestedSize = size;
    // The request may have put the picture into the manager without returning it, so the manager
    // is asked a second time.
    return image ? image : _getImageFromImageManagerNamedWithSize(*imageID, P);
}

// The flag keeps registration and removal paired, which makes repeated calls harmless.
void GXAsyncImageControl::_stopObservingImages() {
    if (!_observingImages) return;
    _observingImages = false;
    notifications().removeObserverNameObject(this, GXImageUpdated, nullptr);
    notifications().removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

void GXAsyncImageControl::_checkImageSize(pf::Ref<KRXImage> image) {
    if (!image) return;
    pf::Size P = _preferredImageSize();
    pf::Rect pixels = image->pixelBounds();
    // One side too large is enough to send the picture to the worker. With a preferred size of
    // 200x200, a 400x150 picture is processed, while a 150x150 one is used as it is and not
    // enlarged.
    if (pixels.size.width > P.width || pixels.size.height > P.height) {
        _startImageProcessingTaskForImage(std::move(image));
        return;
    }
    // Observation ends only when a picture is final. While a task is running it continues, so a
    // newer update can still replace the one being processed.
    _stopObservingImages();
    _setImage(std::move(image));
}

void GXAsyncImageControl::_startImageProcessingTaskForImage(pf::Ref<KRXImage> image) {
    // A task that is being replaced loses its observer entry here, so its late result cannot
    // overwrite that of the newer task.
    if (_imageProcessingTask) notifications().removeObserverNameObject(this, GXTaskCompleteNotification, _imageProcessingTask.get());
    _imageProcessingTask = nullptr;
    pf::Size P = _preferredImageSize();
    // Everything the worker needs is copied into this dictionary on the calling side. Reading the
    // control's fields from the worker would race with layout and with deactivation.
    pf::Value job = pf::Value::dictionary({{"image", pf::Value(pf::Ref<pf::Object>(image))},
                                           {"imageID", pf::Value(_imageID.value_or(""))},
                                           {"width", pf::Value(P.width)},
                                           {"height", pf::Value(P.height)}});
    const bool crop = _cropAndFill;
    // Runs on a worker: it touches only its dictionary and the image manager.
    auto operation = [crop](const pf::Value& object) -> pf::Value {
        auto image = object["image"].objectValueAs<KRXImage>();
        const std::string& imageID = object["imageID"].stringValue();
        pf::Size size{object["width"].doubleValue(), object["height"].doubleValue()};
        auto* manager = GXImageManagerInterface::generalPurposeManager();
        pf::Ref<KRXImage> result;
        if (crop) {
            // Cropping and storing are separate steps here, and the result is stored only when
            // there is an identifier to store it under. The downsampling branch leaves both to the
            // manager in one call.
            result = image->croppedImageForSize(size);
            if (result && manager && !imageID.empty()) manager->writeCroppedImageNamed(result, imageID);
        } else if (manager) {
            result = manager->downSampleImageNameScaledToSizeWriteToDisk(image, imageID, size, true);
        }
        // If processing produced nothing, the unprocessed picture is returned, so a failed crop or
        // a missing manager still leaves something to show.
        return pf::Value(pf::Ref<pf::Object>(result ? result : image));
    };
    auto task = GXAsyncTask::taskWithSelectorOnTargetWithObject(crop ? "_cropImage:" : "_scaleImage:",
                                                                nullptr, operation, job);
    // The task is stored and observed before it runs. _imageTaskComplete compares the sender with
    // this field, so a task finishing at once would be ignored if the field were set afterwards.
    _imageProcessingTask = task;
    notifications().addObserverSelectorNameObject(this, &GXAsyncImageControl::_imageTaskComplete,
                                           GXTaskCompleteNotification, task.get());
    task->run();
}

void GXAsyncImageControl::_imageTaskComplete(pf::Notification* notification) {
    // A completion from a task that has since been replaced or cancelled is ignored, because it no
    // longer matches the stored one.
    if (!_imageProcessingTask || notification->object() != _imageProcessingTask.get()) return;
    notifications().removeObserverNameObject(this, GXTaskCompleteNotification, _imageProcessingTask.get());
    _imageProcessingTask = nullptr;
    auto image = notification->userInfo()[GXTaskResultKey].objectValueAs<KRXImage>();
    if (image) {
        _stopObservingImages();
        _setImage(std::move(image));
    }
}

void GXAsyncImageControl::_imageUpdated(pf::Notification* notification) {
    const pf::Value& imageID = notification->userInfo()[GXImageIDKey];
    // The observers are registered without an object filter, so updates for other controls'
    // pictures arrive here too and are sorted out by identifier.
    if (!_imageID || !imageID.isString() || imageID.stringValue() != *_imageID) return;
    // The manager's copy at the preferred size comes first because it can spare a processing task.
    // The picture carried by the notification is the second choice, and _checkImageSize ignores
    // the call if both are missing.
    pf::Ref<KRXImage> image = _getImageFromImageManagerNamedWithSize(*_imageID, _preferredImageSize());
    if (!image) image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>();
    _checkImageSize(std::move(image));
}

void GXAsyncImageControl::_imageUnavailable(pf::Notification* notification) {
    auto* imageID = dynamic_cast<GXImageIDObject*>(notification->object());
    if (!_imageID || !imageID || imageID->imageID() != *_imageID) return;
    // An observer of the notification posted below may drop the last outside reference to this
    // control; the extra reference keeps it alive until the method returns.
    pf::Ref<GXAsyncImageControl> keepAlive(this);
    notifications().removeObserverNameObject(this, GXImageNotAvailable, nullptr);
    _loadFailure = true;
    _updateContents();
    // The loaded notification is also posted on failure, so a listener waiting for the load to end
    // is not left hanging. It must look at the control to learn whether there is a picture.
    notifications().postNotificationNameObject(GXAsyncImageControlLoadedNotification, this);
}

// Showing.

void GXAsyncImageControl::_disposeImage(KRXImage* image) {
    if (_willDisposeImageBlock && image) _willDisposeImageBlock(*this, *image);
}

void GXAsyncImageControl::_setImage(pf::Ref<KRXImage> image) {
    // The old picture goes to the dispose block while the field still holds it. Setting the same
    // picture again skips this, since it would otherwise be given up while still in use.
    if (image != _image && _image) _disposeImage(_image.get());
    _image = std::move(image);
    _imageLoadRequested = false;
    _loadOnActivation = true;
    // The fade must be installed before _updateContents, because the layer looks up its "contents"
    // action at the moment the contents change.
    if (_useFadeInAnimation) _enableFadeInAnimation();
    _updateContents();
    notifications().postNotificationNameObject(GXAsyncImageControlLoadedNotification, this);
}

void GXAsyncImageControl::_enableFadeInAnimation() {
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(0.5);
    // Existing actions are kept and only the "contents" entry is replaced; starting from an empty
    // dictionary would lose animations set for other keys.
    pf::Value actions = this->actions().isDictionary() ? this->actions() : pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "contents");
    setActions(actions);
}

void GXAsyncImageControl::_updateContents() {
    pf::Ref<KRXImage> placeholder;
    // With the loading spinner enabled there is no placeholder, because any picture found below
    // takes the spinner away.
    if (!_useLoadingSpinner)
        placeholder = _defaultImage ? _defaultImage
                                    : _imageProxy ? _imageProxy->defaultImageForImageSize(_requestedSize)
                                                  : nullptr;
    pf::Ref<KRXImage> picture;
    int mode = _imageContentMode;
    // The order of these branches is the order of preference: the real picture, the alternate, the
    // failure image, drawn initials, then the placeholder. The first two keep the caller's content
    // mode, while the substitutes bring their own.
    if (_image) {
        picture = _image;
    } else if (altImageAvailable()) {
        picture = altImage();
    } else if (_useLoadFailureImage && _loadFailure) {
        picture = GXThemeInfo::sharedTheme()->missingImage();
        mode = kContentModeCenter;
    } else if (pf::Ref<KRXImage> initials = _artworkForMissingImage()) {
        picture = initials;
        mode = kContentModeScaleToFill;
    } else if (placeholder) {
        picture = placeholder;
        mode = _defaultImageContentMode;
    }
    setContentMode(mode);
    layer()->setContentsGravity(gravityForContentMode(mode));
    layer()->setContents(picture ? picture->image() : nullptr);
    // Any picture ends the wait, a substitute as well as the real one. The spinner is created only
    // once and is given its frame in layoutSubcontrols.
    if (picture) {
        if (_spinner) {
            _spinner->removeFromSuperview();
            _spinner = nullptr;
        }
    } else if (_useLoadingSpinner && !_spinner) {
        _spinner = pf::make<GXWaitSpinnerControl>();
        addSubview(_spinner);
    }
    // The rectangle depends on which picture is shown and on the content mode, and badges and
    // title hang on that rectangle, so all of them need a new pass.
    setNeedsLayout();
}

std::string GXAsyncImageControl::_titleForMissingImage() const {
    // The base class is called explicitly because this class's own override falls back to the
    // image identifier, which would then be turned into initials. The title control comes next,
    // then the title of the proxy's media object.
    std::string title = GXControl::accessibilityLabel();
    if (title.empty() && _titleControl) title = _titleControl->text();
    pf::Ref<pf::Object> object = _imageProxy ? _imageProxy->object() : nullptr;
    if (title.empty()) {
        if (auto* asset = dynamic_cast<GXMediaAsset*>(object.get())) title = asset->title().value_or("");
        else if (auto* collection = dynamic_cast<GXMediaCollection*>(object.get())) title = collection->title().value_or("");
    }
    return title;
}

pf::Ref<KRXImage> GXAsyncImageControl::_artworkForMissingImage() {
    // Only once there is nothing to wait for: the load failed, or the item has no artwork.
    if (!_artworkIsMissing()) return nullptr;
    const pf::Size size = frame().size;
    const std::string title = _titleForMissingImage();
    // The artwork is redrawn only when title or size changes. A null result is remembered in the
    // same way, so an empty title or a size below one unit is not tried again on each call.
    if (!(_initialsTitle == title && _initialsSize == size)) {
        _initialsArtwork = size.width < 1 || size.height < 1 || title.empty()
                               ? nullptr
                               : GXInitialsArtwork::imageForTitle(title, int(std::ceil(size.width)),
                                                                  int(std::ceil(size.height)));
        _initialsTitle = title;
        _initialsSize = size;
    }
    return _initialsArtwork;
}

// While a named picture is still on its way, _imageID is set and this stays false, so initials do
// not flash up during an ordinary load.
bool GXAsyncImageControl::_artworkIsMissing() const {
    // A load was asked for and the proxy named no artwork, or the load failed.
    return !_image && (_loadFailure || (_imageProxy && _imageLoadRequested && !_imageID));
}

// Layout.

void GXAsyncImageControl::_updateImageRect() {
    // D is the area of the placeholder and serves only when there is neither a real nor an
    // alternate picture. Fill and stretch modes cover the whole bounds; other modes centre a
    // rectangle with the default image's aspect ratio.
    const pf::Rect B = bounds();
    const double bw = B.size.width, bh = B.size.height;
    pf::Rect D = B;
    if (_defaultImage && _defaultImageContentMode != kContentModeScaleToFill &&
        _defaultImageContentMode != kContentModeAspectFill)
        D = GXCenteredRectWithAspectRatio(_defaultImage->aspectRatio(), frame().size.width, frame().size.height);

    pf::Rect R = D;
    bool measured = false;
    pf::Ref<KRXImage> picture;
    if (_image) {
        picture = _image;
        measured = true;
    } else if (altImageAvailable()) {
        picture = altImage();
        measured = true;
    }
    if (measured) {
        if (_cropAndFill) {
            // With cropping on, the picture is taken to cover the control, so no measuring is
            // needed.
            R = B;
        } else {
            double pw = picture ? picture->pixelBounds().size.width : 0;
            double ph = picture ? picture->pixelBounds().size.height : 0;
            double a = picture ? picture->aspectRatio() : 0;
            switch (contentMode()) {
            case kContentModeAspectFit:
                // A zero aspect ratio or height would cause a division by zero, so the bounds are
                // used instead. Otherwise the tighter side decides. Bounds of 200x100 with ratio 1
                // give a 100x100 rectangle at x 50, and bounds of 100x200 with ratio 2 give 100x50
                // at y 75.
                if (a <= 0 || bh <= 0) {
                    R = B;
                } else if (bw / bh >= a) {
                    R = pf::Rect((bw - bh * a) / 2, 0, bh * a, bh).integral();
                } else {
                    R = pf::Rect(0, (bh - bw / a) / 2, bw, bw / a).integral();
                }
                break;
            case kContentModeCenter: R = pf::Rect((bw - pw) / 2, (bh - ph) / 2, pw, ph).integral(); break;
            // The y axis points up, so bottom placements have y 0 and top ones bh - ph. In bounds
            // of 200x100, a 50x40 picture lands at (75, 0) for mode 5 and at (75, 60) for mode 6.
            // A picture larger than the bounds gets a negative origin.
            case 5: R = {std::floor((bw - pw) / 2), 0, pw, ph}; break;
            case 6: R = {std::floor((bw - pw) / 2), bh - ph, pw, ph}; break;
            case 7: R = {0, std::floor((bh - ph) / 2), pw, ph}; break;
            case 8: R = {bw - pw, std::floor((bh - ph) / 2), pw, ph}; break;
            case 9: R = {0, 0, pw, ph}; break;
            case 10: R = {bw - pw, 0, pw, ph}; break;
            case 11: R = {0, bh - ph, pw, ph}; break;
            case 12: R = {bw - pw, bh - ph, pw, ph}; break;
            default: R = B; break;
            }
            if (_imageAlignsToBottom) {
                // The layer places the picture itself from its gravity, so the drawn contents must
                // be moved by the same amount as the rectangle. With R at y 75, the contents shift
                // by -75 and R then starts at 0.
                layer()->setContentsTransform(pf::Transform3D::makeTranslation(0, -R.origin.y, 0));
                R.origin.y = 0;
            } else {
                layer()->setContentsTransform(pf::Transform3D::identity());
            }
        }
    }
    // Layout runs often, and observers of the focus cursor should hear only of real changes. The
    // new value is assigned between the two change calls so that observers can see both old and
    // new.
    if (R == _currentImageRect) return;
    willChangeValueForKey("focusCursorFrame");
    _currentImageRect = R;
    didChangeValueForKey("focusCursorFrame");
    notifications().postNotificationNameObject(kGXControlFocusCursorFrameChangedNotification, this);
}

void GXAsyncImageControl::layoutSubcontrols() {
    // The drawn initials follow the control's size (drawn once per size).
    if (_artworkIsMissing() && _initialsSize != frame().size) _updateContents();
    // This must come before badges and title are placed, since both read _currentImageRect.
    _updateImageRect();
    const pf::Rect B = bounds();
    // A load that could not start for lack of bounds is picked up here. Without permission for a
    // full load, a control of at most 100 by 100 may still show a cached thumbnail, as long as
    // _loadOnActivation is off.
    if (!_imageLoadRequested && !_image && !B.isEmpty()) {
        if (_okToLoadImage)
            _fetchPreferredSizeImage();
        else if (!_loadOnActivation && B.size.width <= 100 && B.size.height <= 100)
            _fetchCachedThumbnailImage();
    }
    if (_spinner) {
        double h = GXThemeInfo::sharedTheme()->listIconHeight();
        _spinner->setFrame({std::floor(B.midX() - h / 2), std::floor(B.midY() - h / 2), h, h});
    }
    // Badges and title belong to a real or alternate picture; over a placeholder, initials or the
    // spinner they are not placed.
    if (!_image && !altImageAvailable()) return;

    const pf::Rect R = _currentImageRect;
    for (int32_t position = 0; position < 3; ++position) {
        auto info = _badges[_badgeKeyForBadgePosition(position)].objectValueAs<GXAsyncImageControlBadgeInfo>();
        if (!info || !info->badge()) continue;
        GXControl* badge = info->badge();
        pf::Size S = badge->sizeThatFits(B.size);
        pf::Size I = KRXNormToSize(info->inset());
        pf::Point origin;
        // Corner badges follow the picture but are clamped to the control, so they stay in view
        // when the picture overflows it. With bounds 200 wide, a picture from x 50 to 150, a badge
        // 20 wide and an inset of 5, the left badge starts at 55 and the right one at 125.
        if (position == BadgeCenter)
            origin = {R.origin.x + std::floor((R.size.width - S.width) / 2),
                      R.origin.y + std::floor((R.size.height - S.height) / 2)};
        else if (position == BadgeBottomLeft)
            origin = {std::max(0.0, R.origin.x) + I.width, std::max(0.0, R.origin.y) + I.height};
        else
            origin = {std::min(B.size.width, R.maxX()) - S.width - I.width,
                      std::max(0.0, R.origin.y) + I.height};
        badge->setFrame({origin.x, origin.y, S.width, S.height});
        if (badge->superview() != this) addSubview(pf::Ref<GXControl>(badge));
    }

    if (_titleControl) {
        double w = KRXNormToWidth(_titleInsetWidth);
        double o = KRXNormToHeight(_titleOffsetHeight);
        double W = B.size.width - 2 * w;
        // The height of a line is measured with an empty size and multiplied by the permitted
        // number of lines. A maximum below one passes 0 as the height.
        double limit = _maxTitleLines < 1 ? 0 : _titleControl->sizeThatFits({0, 0}).height * _maxTitleLines;
        pf::Size T = _titleControl->sizeThatFits({W, limit});
        // Turning the offset negative puts the title below the picture in y-up coordinates. With
        // an offset of 4 and a title 20 high, it starts 24 below the picture's lower edge and
        // leaves a gap of 4.
        if (_titleUnderImageBaseline) o = -(o + T.height);
        _titleControl->setFrame({R.origin.x + std::round((R.size.width - W) / 2), R.origin.y + o, W, T.height});
        // The title is attached here and not when it is set. This also brings it back after
        // _performDeactivation has removed it.
        if (_titleControl->superview() != this) addSubview(_titleControl);
        _updateTitleVisibilityByAnimating(false);
    }
}

pf::Rect GXAsyncImageControl::focusCursorFrame() const {
    GXControl* parent = superview();
    // The cursor surrounds the visible picture and not the whole control, expressed in the
    // parent's coordinates. Without a computed rectangle or a parent, the control's own frame is
    // the answer.
    if (_currentImageRect == pf::Rect() || !parent) return frame();
    pf::Point origin = convertPointToControl(_currentImageRect.origin, parent);
    return {origin.x, origin.y, _currentImageRect.size.width, _currentImageRect.size.height};
}

// Badges and title.

void GXAsyncImageControl::setBadgeControlBadgePositionBadgeInset(pf::Ref<GXControl> badge, int32_t position,
                                                                 pf::Size inset) {
    const std::string key = _badgeKeyForBadgePosition(position);
    auto info = _badges[key].objectValueAs<GXAsyncImageControlBadgeInfo>();
    // A badge already in this position is left alone, along with its stored inset.
    if (info && info->badge() == badge.get()) return;
    if (info && info->badge()) info->badge()->removeFromSuperview();
    if (!badge) {
        _badges.removeObjectForKey(key);
        return;
    }
    if (!info) info = pf::make<GXAsyncImageControlBadgeInfo>();
    info->setPosition(position);
    info->setBadge(std::move(badge));
    info->setInset(inset);
    _badges.setObjectForKey(pf::Value(pf::Ref<pf::Object>(info)), key);
    // The new badge is not attached here; layoutSubcontrols adds it once a picture is there to
    // carry it.
    if (_image) setNeedsLayout();
}

GXControl* GXAsyncImageControl::badgeAtPosition(int32_t position) const {
    auto info = _badges[_badgeKeyForBadgePosition(position)].objectValueAs<GXAsyncImageControlBadgeInfo>();
    return info ? info->badge() : nullptr;
}

void GXAsyncImageControl::setFocusedBadgeOpacity(float opacity) {
    if (opacity == _badgeFocusedOpacity) return;
    _badgeFocusedOpacity = opacity;
    // The value is applied at once only if it concerns the current focus state. Otherwise it waits
    // for controlWasFocused; the unfocused setter mirrors this.
    if (!isFocused()) return;
    for (int32_t p = 0; p < 3; ++p)
        if (auto* badge = badgeAtPosition(p)) badge->setAlpha(opacity);
}

void GXAsyncImageControl::setUnfocusedBadgeOpacity(float opacity) {
    if (opacity == _badgeUnfocusedOpacity) return;
    _badgeUnfocusedOpacity = opacity;
    if (isFocused()) return;
    for (int32_t p = 0; p < 3; ++p)
        if (auto* badge = badgeAtPosition(p)) badge->setAlpha(opacity);
}

void GXAsyncImageControl::setTitleInsetWidthOffsetHeight(pf::Ref<pf::AttributedString> title, float insetWidth,
                                                         float offsetHeight) {
    auto* current = _titleControl ? _titleControl->attributedString() : nullptr;
    // Equal text keeps the existing control and skips setting the string again. The inset and
    // offset below are still updated, so the same title can be moved.
    bool same = (!title && !_titleControl) || (title && current && title->isEqual(*current));
    if (!same) {
        if (title) {
            if (!_titleControl) _titleControl = GXTextControl::textControl();
            _titleControl->setAttributedString(title);
        } else if (_titleControl) {
            _titleControl->removeFromSuperview();
            _titleControl = nullptr;
        }
    }
    if (_titleControl) {
        _titleInsetWidth = insetWidth;
        _titleOffsetHeight = offsetHeight;
        if (_image) setNeedsLayout();
    } else {
        _titleInsetWidth = 0;
        _titleOffsetHeight = 0;
    }
}

void GXAsyncImageControl::_updateTitleVisibilityByAnimating(bool animating) {
    if (!_titleControl || !_titleControl->superview()) return;
    if (!_displaysTitleOnlyOnFocus) {
        _titleControl->setAlpha(1.0);
        _titleControl->removeAnimationForKey("FadeAnimation");
        return;
    }
    const bool appearing = isFocused();
    const double target = appearing ? 1.0 : 0.0;
    // This return also protects a running fade. A focus change sets the alpha and starts the
    // animation; a layout pass that follows calls in without animation, finds the alpha already at
    // its target and leaves the fade alone.
    if (_titleControl->alpha() == target) return;
    // The opacity on screen has to be read before the alpha is changed. If focus flips in the
    // middle of a fade, the new one then starts from what is visible instead of jumping to 0 or 1.
    double from = _titleControl->layer()->presentationState(pf::graphicsNow()).opacity;
    _titleControl->setAlpha(target);
    if (!animating) {
        _titleControl->removeAnimationForKey("FadeAnimation");
        return;
    }
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(pf::Value(from));
    fade->setToValue(pf::Value(target));
    fade->setDuration(0.2);
    fade->setTimingFunction(appearing ? pf::TimingFunction::easeInEaseOut() : pf::TimingFunction::easeOut());
    if (appearing) {
        // An appearing title waits 0.3 seconds and fades for 0.2, so it is complete after 0.5. The
        // alpha is already 1 by then, and the backwards fill holds the starting opacity during the
        // wait; without it the title would show at full strength first. Disappearing starts at
        // once.
        fade->setBeginTime(pf::graphicsNow() + 0.3);
        fade->setFillMode(pf::FillMode::Backwards);
    }
    _titleControl->addAnimationForKey(fade, "FadeAnimation");
}

void GXAsyncImageControl::controlWasFocused() {
    GXControl::controlWasFocused();
    for (int32_t p = 0; p < 3; ++p)
        if (auto* badge = badgeAtPosition(p)) badge->setAlpha(_badgeFocusedOpacity);
    _updateTitleVisibilityByAnimating(true);
}

void GXAsyncImageControl::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    for (int32_t p = 0; p < 3; ++p)
        if (auto* badge = badgeAtPosition(p)) badge->setAlpha(_badgeUnfocusedOpacity);
    _updateTitleVisibilityByAnimating(true);
}

// Activation.

void GXAsyncImageControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // A control that already has its picture has nothing to load, so neither delay nor request is
    // started.
    if (!_image) _performActivation();
}

void GXAsyncImageControl::_performActivation() {
    // A pending delay is moved into a one-shot timer. When it fires, the delay is cleared and this
    // method runs again, now taking the loading branch, but only if the control is still active.
    if (_activationDelayDuration > 0) {
        if (_activationDelayTimer) _activationDelayTimer->invalidate();
        // The weak reference lets the control be destroyed while the timer is pending; a strong
        // one would keep it alive until the timer fired.
        pf::Weak<GXAsyncImageControl> weakThis(this);
        _activationDelayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            _activationDelayDuration, false, [weakThis](pf::Timer*) {
                auto strong = weakThis.strongRef();
                if (!strong) return;
                strong->_activationDelayDuration = 0;
                strong->_activationDelayTimer = nullptr;
                if (strong->active()) strong->_performActivation();
            });
        _activationDelayDuration = 0;
    } else if (_loadOnActivation) {
        // As in loadImage, the permission outlasts this call so that layout can fetch later if the
        // control has no size yet.
        _okToLoadImage = true;
        _fetchPreferredSizeImage();
        if (_useLoadingSpinner) {
            // Neither kept nor stopped: the spinner shows only if the picture is still missing.
            pf::Weak<GXAsyncImageControl> weakThis(this);
            pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weakThis](pf::Timer*) {
                if (auto strong = weakThis.strongRef()) strong->_enableSpinner();
            });
        }
    }
    if (!_image) _updateContents();
}

void GXAsyncImageControl::_enableSpinner() {
    // The refresh comes first because it decides whether a spinner exists at all; only one that is
    // still there is set spinning.
    _updateContents();
    if (_spinner) _spinner->setSpins(true);
}

// Delays add up. Two calls of 0.2 before activation make a 0.4 second timer, and another 0.1 while
// it is pending moves its fire date to 0.5. On an active control with no timer pending, the call
// does nothing.
void GXAsyncImageControl::addActivationDelay(double seconds) {
    if (_activationDelayTimer) {
        _activationDelayTimer->setFireDate(_activationDelayTimer->fireDate().dateByAddingTimeInterval(seconds));
        return;
    }
    if (!active()) _activationDelayDuration += seconds;
}

void GXAsyncImageControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    _performDeactivation();
}

void GXAsyncImageControl::_performDeactivation() {
    if (_activationDelayTimer) {
        _activationDelayTimer->invalidate();
        _activationDelayTimer = nullptr;
    }
    _activationDelayDuration = 0;
    // Cancelling must come before the picture is dropped, because cancelImageLoading uses the
    // absence of _image to tell that a request is outstanding.
    cancelImageLoading();
    // The picture is released only if the proxy can supply it again. The layer's contents are
    // cleared as well, since the layer would otherwise go on displaying it.
    if (_imageProxy && _image) {
        _disposeImage(_image.get());
        _image = nullptr;
        layer()->setContents(nullptr);
    }
    if (_titleControl) _titleControl->removeFromSuperview();
}

void GXAsyncImageControl::cancelImageLoading() {
    if (!_image) {
        _stopObservingImages();
        // Clearing the flag is what allows a later activation to ask again;
        // _fetchPreferredSizeImage refuses while it is set.
        _imageLoadRequested = false;
        if (_imageProxy) _imageProxy->cancelImageRequestsForImageSizes(_requestedSize);
    }
    if (_imageProcessingTask) {
        // The picture being processed has not been stored in _image, so _setImage would never pass
        // it to the dispose block. That is done here, before the task is let go.
        if (auto image = _imageProcessingTask->object()["image"].objectValueAs<KRXImage>())
            _disposeImage(image.get());
        _imageProcessingTask->cancel();
        notifications().removeObserverNameObject(this, GXTaskCompleteNotification, _imageProcessingTask.get());
        _imageProcessingTask = nullptr;
    }
}

void GXAsyncImageControl::windowMaxBoundsChanged() {
    // The state is read before the base class runs, in case its handling changes it.
    bool wasActive = active();
    GXControl::windowMaxBoundsChanged();
    // Pictures were chosen for the old size, so the bounds are emptied and the load is started
    // over. If no preferred size is set, the fetch finds empty bounds and gives up, and
    // layoutSubcontrols repeats it once the control has its new size.
    setBounds(pf::Rect());
    _performDeactivation();
    if (wasActive) _performActivation();
}

std::string GXAsyncImageControl::accessibilityLabel() const {
    std::string label = GXControl::accessibilityLabel();
    if (!label.empty()) return label;
    // The image identifier is the last resort, used when the proxy's object is of neither type
    // below. For a photo asset it is replaced by the title, even an empty one.
    label = _imageID.value_or("");
    std::string kind;
    pf::Ref<pf::Object> object = _imageProxy ? _imageProxy->object() : nullptr;
    if (auto* asset = dynamic_cast<GXPhotoMediaAsset*>(object.get())) {
        label = asset->title().value_or("");
        pf::Ref<GXMediaType> type = asset->mediaType();
        // Both sides are checked for null first, so an asset without a media type matches nothing
        // and gets no spoken kind.
        auto is = [&](const pf::Ref<GXMediaType>& other) { return type && other && type->isEqual(*other); };
        if (is(GXMediaType::streamingVideo()) || is(GXMediaType::liveVideo()) || is(GXMediaType::ytVideo()))
            kind = GXLocalizedStringManager::accessibilityLocalizedStringForKey("mediaTypeVideo");
        else if (is(GXMediaType::flickrPhoto()) || is(GXMediaType::photo()) || is(GXMediaType::internetPhoto()))
            kind = GXLocalizedStringManager::accessibilityLocalizedStringForKey("mediaTypePhoto");
    } else if (auto* item = dynamic_cast<KRXDataItem*>(object.get())) {
        kind = GXLocalizedStringManager::accessibilityLocalizedStringForKey("mediaTypePhoto");
        pf::Value created = item->valueForProperty(kKRXDataPropertyDateCreated);
        // The calendar year ("y"): the week year would call 31 December 2012 "2013".
        if (created.isDate()) label = stringFromDateWithSkeleton(created.dateValue(), "MMMMdy");
    }
    return kind.empty() ? label : GXAXJoinLabels(label, kind);
}

// The parts are read out in a fixed order, title first and then badges by position. Badges count
// as soon as they are set, even if layout has not yet attached them.
std::string GXAsyncImageControl::accessibilitySecondaryLabel() const {
    std::vector<std::string> labels;
    if (_titleControl) labels.push_back(_titleControl->accessibilityLabel());
    for (int32_t p = 0; p < 3; ++p)
        if (auto* badge = badgeAtPosition(p)) labels.push_back(badge->accessibilityLabel());
    return GXAXJoinLabelsInArray(labels);
}
