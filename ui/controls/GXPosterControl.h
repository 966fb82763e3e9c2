/*
 * Declares a control that is a cell for two kinds of container and, at the same time, the picture
 * source that its own drawing children pull from. Artwork comes in as an image proxy, and the
 * picture in use sits in one image member that image() exposes. Texts, badges and decorations live
 * in child controls held by reference, and a member that is still empty means that the part does
 * not exist yet. Setters with a body here mostly store a value and do nothing more, so they start
 * no load, layout or redraw. No member is locked or atomic.
 */
#pragma once

#include "platform/base/Geometry.h"
#include "ui/controls/GXPosterImageDataSource.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"
#include "ui/lists/GXMediaShelfViewCell.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Names alone are enough here because the class holds these types through references and hands out
// pointers to them. Code that calls a method on a returned child has to include that child's own
// header.
class GXAsyncTask;
class GXAsyncTaskContext;
class GXAutoScrollingTextControl;
class GXHorizontalSegmentedWidget;
class GXImageControl;
class GXImageProxy;
class GXPosterBadgeInfo;
class GXPosterOverlayControl;
class GXPosterReflectionControl;
class GXTextControl;
class GXWaitSpinnerControl;
class KRXFadeLayer;
class KRXImage;
class KRXImageControl;
class KRXPillView;
namespace pf {
class AttributedString;
class Notification;
}  // namespace pf

// The tile of grids, shelves and the main menu: one piece of artwork that the poster loads itself
// from its image proxy (a default image stands in meanwhile), with a title that scrolls when it
// does not fit, an optional subtitle and ordinal, a number badge at the focus cursor's corner,
// corner badges, an overlay, a pill, a spinner, a reflection, a shroud, side shadows and a shadow
// puddle. Five styles preset the decorations: 1 normal button, 2 two-line, 3 tile, 4 two-line
// tile, 5 polaroid. Main thread only; the artwork is prepared on the poster task context's worker.
class GXPosterControl : public GXControl,
                        public GXMediaShelfViewCell,
                        public GXContainerViewCell,
                        public GXPosterImageDataSource {
public:
    // The constructor is public but the destructor is protected, so outside code can neither put a
    // poster on the stack nor delete one directly. The factories below hand out a counted
    // reference from the start.
    GXPosterControl();
    static pf::Ref<GXPosterControl> control();
    static pf::Ref<GXPosterControl> posterButtonWithImageProxyTitle(pf::IRef<GXImageProxy> proxy,
                                                                    const std::string* title);
    static pf::Ref<GXPosterControl> twoLinePosterButtonWithImageProxyTitleSubtitle(
        pf::IRef<GXImageProxy> proxy, const std::string* title, const std::string* subtitle);
    static pf::Ref<GXPosterControl> tilePosterWithImageProxyTitleSubtitle(pf::IRef<GXImageProxy> proxy,
                                                                          const std::string* title,
                                                                          const std::string* subtitle);
    static pf::Ref<GXPosterControl> polaroidPosterWithImageProxyTitle(pf::IRef<GXImageProxy> proxy,
                                                                      const std::string* title);

    // The one context every poster runs its image tasks in, one task at a time.
    static pf::Ref<GXAsyncTaskContext> posterTaskContext();

    // Styles.
    int32_t posterStyle() const { return _style; }
    // A new poster has style 0, which is none of the five presets, so code that switches on the
    // style has to cope with that value as well.
    void setPosterStyle(int32_t style);

    // Image and artwork.
    const pf::IRef<GXImageProxy>& imageProxy() const { return _imageProxy; }
    void setImageProxy(pf::IRef<GXImageProxy> proxy);
    // 8 for a polaroid and 2 for any other poster while no code is set.
    uint32_t imageSize() const;
    // Only stores the code, so a picture already obtained for another size stays as it is. Storing
    // 0 brings back the initial, unset state, in which imageSize() falls back to its defaults.
    void setImageSize(uint32_t size) { _imageSize = size; }
    // A borrowed pointer, like the results of the other getters here that call get(). The poster
    // keeps the reference, so a caller that needs the object beyond the next change must take a
    // reference of its own.
    KRXImage* defaultImage() const { return _defaultImage.get(); }
    void setDefaultImage(pf::Ref<KRXImage> image);
    // Answers a reference to the member itself, which shows the new proxy after the next set. Copy
    // it to hold on to the old one.
    const pf::IRef<GXImageProxy>& uberImageProxy() const { return _uberImageProxy; }
    // The proxy is moved into the member and nothing else happens: there is no load, no layout and
    // no comparison with the previous proxy.
    void setUberImageProxy(pf::IRef<GXImageProxy> proxy) { _uberImageProxy = std::move(proxy); }
    const pf::IRef<GXImageProxy>& uberTitleImageProxy() const { return _uberTitleImageProxy; }
    void setUberTitleImageProxy(pf::IRef<GXImageProxy> proxy) { _uberTitleImageProxy = std::move(proxy); }
    const pf::IRef<GXImageProxy>& uberDecoratorImageProxy() const { return _uberDecoratorImageProxy; }
    void setUberDecoratorImageProxy(pf::IRef<GXImageProxy> p) { _uberDecoratorImageProxy = std::move(p); }
    bool hideUberTitle() const { return _hideUberTitle; }
    // Records the wish only; a title that is already on screen is not touched by this call.
    void setHideUberTitle(bool hide) { _hideUberTitle = hide; }
    bool hideUberSubtitle() const { return _hideUberSubtitle; }
    void setHideUberSubtitle(bool hide) { _hideUberSubtitle = hide; }
    KRXImage* image() const { return _image.get(); }
    // Forwards to _currentImageRect(), so outside callers and the poster's own code work from the
    // same rectangle.
    pf::Rect imageBounds() const { return _currentImageRect(); }
    // Typed as the base control, unlike the default image's control below, so callers must not
    // count on a particular class of picture control.
    GXControl* imageControl() const { return _imageControl.get(); }
    GXImageControl* defaultImageControl() const { return _defaultImageControl.get(); }
    GXPosterReflectionControl* reflectionControl() const { return _reflectionControl.get(); }
    bool deletterboxImage() const { return _deletterboxImage; }
    // Changes the flag alone and starts no processing, so a picture that has already been prepared
    // keeps its shape.
    void setDeletterboxImage(bool deletterbox) { _deletterboxImage = deletterbox; }
    bool cropAndFill() const { return _cropAndFill; }
    void setCropAndFill(bool crop);
    float cropAspectRatio() const { return _cropAspectRatio; }
    void setCropAspectRatio(float ratio);
    // Answers whether the cache is now on: only styles 1 and 2 with square corners use it.
    bool setEnableDecoratedImageCache(bool enable);
    bool decoratedImageCacheEnabled() const { return _decoratedImageCacheEnabled; }
    // Kept apart from the switch above: the cache can be enabled while the picture on display is
    // not a decorated one.
    bool usingDecoratedImage() const { return _usingDecoratedImage; }
    void setImageEdgeAntialiasingEnabled(bool enabled) override;
    bool imageEdgeAntialiasingEnabled() const { return _imageEdgeAntialiasingEnabled; }
    const std::string& artworkIdentifier() const { return _artworkIdentifier; }
    GXAsyncTask* imageTask() const { return _imageTask.get(); }
    bool readyToDisplay() const { return _readyToDisplay; }

    // Frame and border.
    PFColor* posterBorderColor() const { return _posterBorderColor.get(); }
    void setPosterBorderColor(pf::Ref<PFColor> color);
    float posterBorderWidth() const { return _posterBorderWidth; }
    void setPosterBorderWidth(float width);
    bool isPosterOpaque() const { return _posterIsOpaque; }
    void setPosterIsOpaque(bool opaque);
    bool drawsFakeAntiAliasTopLine() const { return _drawFakeAntialiasTopLine; }
    // Stores the flag without asking for a redraw, so a picture control that has already drawn
    // does not change through this call.
    void setDrawsFakeAntialiasTopLine(bool draws) { _drawFakeAntialiasTopLine = draws; }
    double cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(double radius);
    double reflectionAmount() const { return _reflectionAmount; }
    // Values outside 0 ... 1 are ignored.
    void setReflectionAmount(double amount);
    double reflectionBaseline() const { return _reflectionBaseline; }
    void setReflectionBaseline(double baseline);
    double reflectionGradientFactor() const { return _reflectionGradientFactor; }
    // A plain store that leaves a reflection already drawn unrefreshed. The factor starts at 0.35
    // and, unlike the reflection amount, is not checked against a range.
    void setReflectionGradientFactor(double factor) { _reflectionGradientFactor = factor; }
    bool fullGradient() const { return _fullGradient; }
    void setFullGradient(bool full) { _fullGradient = full; }
    // Writes _usesRoundCorners, which despite its name is the answer to the focus cursor's
    // usesRoundCursor() question. The artwork's own rounding is the separate _cornerRadius, and
    // this call does not change it.
    void setUsesRoundCursor(bool round) { _usesRoundCorners = round; }
    void setRoundFocusCursorHaloAdjustment(double adjustment) { _roundFocusCursorHaloAdjustment = adjustment; }

    // What the focus cursor asks.
    bool usesRoundCursor() const override { return _usesRoundCorners; }
    // Kept as a double but handed out as a float, so a value such as 0.1 comes back slightly
    // changed and should not be compared for equality with the one that was set.
    float roundFocusCursorHaloAdjustment() const override { return float(_roundFocusCursorHaloAdjustment); }
    float preferredCursorRadius() const override;
    // The focus cursor gets the number badge here, not one of the badges placed by position, which
    // live in the _badges map. The result is null while there is no number badge.
    GXHorizontalSegmentedWidget* badge() const override { return _numberBadge.get(); }

    // Texts. Null strings remove the text.
    void setTitle(pf::Ref<pf::AttributedString> title);
    void setTitleWithCrossfade(pf::Ref<pf::AttributedString> title);
    void setNonAttributedTitle(const std::string* title);
    void setNonAttributedTitleWithCrossfade(const std::string* title);
    // The class has no string member for the title or the subtitle, only the text controls that
    // show them. The returned pointer is borrowed and should be fetched again after the text is
    // set.
    pf::AttributedString* title() const;
    GXAutoScrollingTextControl* titleControl() const { return _autoScrollingTitleControl.get(); }
    void setSubtitle(pf::Ref<pf::AttributedString> subtitle);
    void setNonAttributedSubtitle(const std::string* subtitle);
    pf::AttributedString* subtitle() const;
    GXTextControl* subtitleControl() const { return _subtitleTextControl.get(); }
    bool alwaysShowTitles() const { return _alwaysShowTitles; }
    void setAlwaysShowTitles(bool always);
    bool onlyShowSubtitlesWhenFocused() const { return _onlyShowSubtitlesWhenFocused; }
    // Takes no immediate effect on the subtitle's visibility; the flag is only there for later
    // opacity decisions to read.
    void setOnlyShowSubtitlesWhenFocused(bool only) { _onlyShowSubtitlesWhenFocused = only; }
    double titleVerticalOffset() const { return _titleVerticalOffset; }
    void setTitleVerticalOffset(double offset);
    double subtitleVerticalOffset() const { return _subtitleVerticalOffset; }
    void setSubtitleVerticalOffset(double offset);
    // Kept for callers; the layout does not use it. Reading 0 gives (and stores) 1.
    double titleWidthScale();
    // The getter above is not const because it can write: after 0 is set here, the next read
    // answers 1 and leaves 1 in the member.
    void setTitleWidthScale(double scale);
    int32_t titleAlignment() const { return _titleAlignment; }
    // Alignment and break mode are plain stores that start as 2 and 3. A title that is already
    // laid out is not redone by either setter.
    void setTitleAlignment(int32_t alignment) { _titleAlignment = alignment; }
    int32_t titleBreakMode() const { return _titleBreakMode; }
    void setTitleBreakMode(int32_t mode) { _titleBreakMode = mode; }
    GXControl* titleBadgeControl() const { return _titleBadgeControl.get(); }
    void setTitleBadgeControl(pf::Ref<GXControl> control);
    int32_t ordinal() const;
    // No integer member keeps the ordinal; the ordinal text control is the only member that
    // belongs to it. A change to how that text is written therefore has to be checked against
    // ordinal() too.
    void setOrdinal(int32_t ordinal);
    GXTextControl* ordinalControl() const { return _ordinalTextControl.get(); }

    // Badges: 0 centred, 1 bottom right, 2 bottom left; the inset is a normalised size.
    void setBadgeControlAtPositionBadgeInset(pf::Ref<GXControl> badge, int32_t position, pf::Size inset);
    GXControl* badgeAtPosition(int32_t position) const;
    float badgeOpacity() const { return _badgeOpacity; }
    void setBadgeOpacity(float opacity);
    float focusedBadgeOpacity() const { return _badgeFocusedOpacity; }
    void setFocusedBadgeOpacity(float opacity);
    // The value is 64 bits wide, but 2147483647 is reserved for the empty badge, so that number
    // can't be shown as a count. A value of 5 is an ordinary count, and 0 means no badge.
    int64_t numberBadgeValue() const { return _numberBadgeValue; }
    // 0 removes the badge; the largest 32-bit value shows an empty one.
    void setNumberBadgeValue(int64_t value);
    // Turns a position into the string under which _badges files its badge. Storing and looking up
    // must both go through the same key, or a badge that was set would not be found again.
    static std::string _badgeKeyForBadgePosition(int32_t position);
    static const std::vector<std::string>& _badgeKeys();

    // Decorations.
    void setImageOverlayWithPosition(pf::Ref<GXPosterOverlayControl> overlay, int32_t position);
    GXPosterOverlayControl* overlay() const { return _overlay.get(); }
    int32_t overlayPosition() const { return _overlayPostion; }
    // A copy of the remembered frame, not a fresh calculation; _getOverlayFrame() is the one that
    // works from a rectangle passed to it.
    pf::Rect cachedOverlayFrame() const { return _cachedOverlayFrame; }
    void setPillView(pf::Ref<KRXPillView> pill);
    KRXPillView* pillView() const { return _pillView.get(); }
    // There is no separate flag: the existence of the spinner control is the state. Code that
    // creates or drops the control elsewhere changes this answer too.
    bool spinnerEnabled() const { return bool(_spinnerControl); }
    void setSpinnerEnabled(bool enabled);
    GXWaitSpinnerControl* spinner() const { return _spinnerControl.get(); }
    bool usesShroud() const { return _usesShroud; }
    void setUsesShroud(bool uses);
    GXControl* shroud() const { return _shroudControl.get(); }
    double shadowWidth() const { return _shadowWidth; }
    void setShadowWidth(double width);
    KRXFadeLayer* leftShadow() const { return _leftShadow.get(); }
    KRXFadeLayer* rightShadow() const { return _rightShadow.get(); }
    // What a photo carousel decorates a poster cell with: the centred badge, shroud and shadows.
    pf::Ref<pf::Object> photoCarouselUIDelegateCenterBadge() override;
    // The spelling has to match the method of the base interface. Corrected here alone, it would
    // override nothing and, because of the override keyword, no longer compile.
    pf::Ref<pf::Object> photoCarouselUIDelegateShourd() override;
    pf::Ref<pf::Object> photoCarouselUIDelegateLeftShadow() override;
    pf::Ref<pf::Object> photoCarouselUIDelegateRightShadow() override;
    bool showsPuddleShadow() const { return _showsPuddleShadow; }
    void setShowsPuddleShadow(bool shows);
    KRXImageControl* puddleShadow() const { return _puddleShadow.get(); }

    // Media shelf cells.
    void hideTextLayers() override;
    // Deliberately empty: a shelf may send the flat state to any cell, and a poster does not react
    // to it.
    void setLayerFlatState(bool) override {}

    // Container cells.
    void loadWithCompletionBlock(CompletionBlock completion) override;
    void cancelContainerViewLoad() override;
    void setReadyToDisplay() override;
    void setIgnoreLoadAndDisplayOnDemand() override;
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) override;

    // Drawing children's data source.
    pf::Ref<KRXImage> posterImage() override;

    // Layout and focus.
    void layoutSubcontrols() override;
    pf::Rect focusCursorFrame() const override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;
    void setNeedsLayoutWithoutAnimations();
    bool skipsNextAnimations() const { return _skipsNextAnimations; }
    void setSkipsNextAnimations(bool skips) { _skipsNextAnimations = skips; }

    // Accessibility and description.
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string accessibilitySecondaryLabel() const;
    std::string description() const override;

    // Image height d and reflection band m of a poster H high, from one computation so that the
    // two always meet without a seam.
    struct Bands {
        double imageHeight;
        double bandHeight;
    };
    // Static and fed only by its arguments, so it can be asked about a height the poster does not
    // have yet. Image and reflection must use the same three values, or their edges would no
    // longer meet.
    static Bands bandsForHeight(double H, double reflectionAmount, double reflectionBaseline);
    // The name a decorated copy of the image id at that size is kept under.
    std::string _decoratedImageIdentifierSize(const std::string& imageID, pf::Size size) const;
    pf::Rect _getOverlayFrame(const pf::Rect& rect) const;
    pf::Rect _maxImageRect() const;
    pf::Rect _currentImageRect() const;
    KRXImage* _currentImage() const;

protected:
    ~GXPosterControl() override;

private:
    // Styles and texts.
    void _setAttributedTitleWithCrossfade(pf::Ref<pf::AttributedString> title, bool crossfade);
    pf::Value _titleAttributes() const;
    pf::Value _subtitleAttributes() const;
    pf::Value _ordinalAttributes() const;
    void _focusWasChanged();
    void _updateTextLayerOpacity();
    void _updateDefaultArtwork();
    static void _addFadeAnimationToLayerForKey(GXControl& control, const std::string& key);
    pf::Rect _mainImageRectFromMainImageUnitRect() const;
    pf::Rect _imageAreaRect() const;
    pf::Rect _reflectionRect() const;
    void _makeImageControl();

    // Loading.
    void _updateDeferredArtwork();
    pf::Ref<KRXImage> _getImageFromCacheNamedWithSize(const std::string& imageID, pf::Size size);
    pf::Ref<KRXImage> _fetchImage();
    void _setArtworkIdentifier(const std::string& identifier);
    void _imageUpdated(pf::Notification* notification);
    void _imageLoadFailed(pf::Notification* notification);
    // Gives three answers in the order its name lists them: the return value for the size, then
    // the two flags written through the pointers. It is const, so acting on the answers is left to
    // the caller.
    bool _imageIsCorrectSizeRequiresTaskRequiresDeletterBox(const KRXImage& image, bool* requiresTask,
                                                            bool* requiresDeletterbox) const;
    bool _resizeImage(const pf::Ref<KRXImage>& image);
    bool _imageRequiresCrop() const;
    void _startImageProcessingTaskForImage(const pf::Ref<KRXImage>& image);
    void _startDeletterboxTaskForImage(const pf::Ref<KRXImage>& image);
    // The step receives its input as the job value and returns its result as another value. As the
    // poster belongs to the main thread and the work runs on a worker, a step should take what it
    // needs from the job and not read the poster's members.
    void _runTask(const char* selector, std::function<pf::Value(const pf::Value&)> step, pf::Value job);
    void _cancelImageTask();
    void _imageTaskComplete(pf::Notification* notification);
    void _setFinalFormImage(pf::Ref<KRXImage> image);
    void _restartImageResizing();
    void _clearCurrentImage();
    void _performDeactivation();
    void _lowMemoryNotification(pf::Notification* notification);

    int32_t _style = 0;
    pf::Ref<GXImageControl> _defaultImageControl;
    pf::Ref<KRXImage> _defaultImage;
    // The poster owns this child, while a child such as GXPosterImageControl points back only
    // weakly and asks posterImage() when it draws. A strong pointer back would form a cycle that
    // keeps both alive.
    pf::Ref<GXControl> _imageControl;
    pf::Ref<KRXImage> _image;
    pf::IRef<GXImageProxy> _imageProxy;
    pf::IRef<GXImageProxy> _uberImageProxy;
    pf::IRef<GXImageProxy> _uberTitleImageProxy;
    pf::IRef<GXImageProxy> _uberDecoratorImageProxy;
    uint32_t _imageSize = 0;
    pf::Ref<GXHorizontalSegmentedWidget> _numberBadge;
    int64_t _numberBadgeValue = 0;
    pf::Ref<PFColor> _posterBorderColor;
    float _posterBorderWidth = 0;
    bool _posterIsOpaque = true;
    bool _drawFakeAntialiasTopLine = false;
    bool _imageRequested = false;
    std::string _artworkIdentifier;
    // One slot, so a poster tracks a single image task at a time. The context is shared and runs
    // one task at a time, so with ten posters waiting, the last one's task runs after the other
    // nine.
    pf::Ref<GXAsyncTask> _imageTask;
    pf::Ref<GXPosterReflectionControl> _reflectionControl;
    // Starts at 0, the lower end of the accepted 0 to 1 range.
    double _reflectionAmount = 0;
    double _reflectionBaseline = 0;
    pf::Size _titleOneLineTypographicBounds;
    pf::Size _titleTypographicBounds;
    pf::Ref<GXAutoScrollingTextControl> _autoScrollingTitleControl;
    pf::Ref<GXTextControl> _ordinalTextControl;
    pf::Ref<GXTextControl> _subtitleTextControl;
    double _titleWidthScale = 0;
    double _titleVerticalOffset = 0;
    double _subtitleVerticalOffset = 0;
    bool _alwaysShowTitles = false;
    bool _onlyShowSubtitlesWhenFocused = false;
    pf::Ref<GXWaitSpinnerControl> _spinnerControl;
    double _cornerRadius = 0;
    float _cropAspectRatio = 0;
    bool _cropAndFill = false;
    bool _deletterboxImage = false;
    // Keyed by position, so each position holds at most one badge. The number badge is not in this
    // map and has its own member.
    std::map<std::string, pf::Ref<GXPosterBadgeInfo>> _badges;
    float _badgeOpacity = 1.0f;
    float _badgeFocusedOpacity = 1.0f;
    bool _badgeUpdated = false;
    pf::Ref<KRXImage> _borderImage;
    pf::Rect _borderImageFocusRect;
    pf::Rect _borderImagePhotoImageRect;
    bool _decoratedImageCacheEnabled = false;
    bool _usingDecoratedImage = false;
    bool _imageEdgeAntialiasingEnabled = false;
    // There is room for one block only, so a second load can't be remembered beside a first that
    // is still waiting.
    CompletionBlock _loadCompletionBlock;
    bool _readyToDisplay = false;
    bool _ignoreLoadAndDisplayOnDemand = false;
    bool _disableAnimations = false;
    pf::Ref<GXControl> _shroudControl;
    pf::Ref<KRXFadeLayer> _leftShadow;
    pf::Ref<KRXFadeLayer> _rightShadow;
    pf::Ref<GXPosterOverlayControl> _overlay;
    // Spelled as the cache names of decorated images spell it.
    int32_t _overlayPostion = 0;
    pf::Rect _cachedOverlayFrame;
    pf::Ref<KRXImageControl> _puddleShadow;
    bool _showsPuddleShadow = false;
    bool _usesRoundCorners = false;
    bool _hideUberTitle = false;
    bool _hideUberSubtitle = false;
    bool _fullGradient = false;
    bool _usesShroud = false;
    bool _skipsNextAnimations = false;
    int32_t _titleAlignment = 2;
    int32_t _titleBreakMode = 3;
    pf::Ref<GXControl> _titleBadgeControl;
    // The one reflection value that does not start at 0.
    double _reflectionGradientFactor = 0.35;
    double _shadowWidth = 0;
    double _roundFocusCursorHaloAdjustment = 0;
    pf::Ref<KRXPillView> _pillView;
};
