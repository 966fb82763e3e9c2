#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXImageControl;
class GXTextControl;
class PFColor;
namespace pf {
class GraphicsContext;
}

// The overlay a channel page lays over a poster's artwork. It has two halves: the badge and the
// background are painted into the poster's decorated bitmap (named, in the poster's image
// cache, by `overlayID`), while the title, the subtitle and the custom flow's image are child
// controls laid out on top. Four flows arrange them: text then badge (1), badge then text (2),
// top to bottom (3) and a custom one for any other mode.
class GXPosterOverlayControl : public GXControl {
public:
    static constexpr int32_t kFlowTextThenBadge = 1;
    static constexpr int32_t kFlowBadgeThenText = 2;
    static constexpr int32_t kFlowTopToBottom = 3;

    GXPosterOverlayControl();

    // The share of the poster it covers, 0 to 1.
    virtual float coverPercentage() const { return _coverPercentage; }
    void setCoverPercentage(float percentage) { _coverPercentage = percentage; }
    int32_t overlayFlowMode() const { return _overlayFlowMode; }
    void setOverlayFlowMode(int32_t mode);
    bool isHorizontalFlowMode() const;

    GXTextControl* title() const { return _title.get(); }
    GXTextControl* subtitle() const { return _subtitle.get(); }
    void setTitleWithAttributes(const std::string& text, const pf::Value& attributes);
    void setSubtitleWithAttributes(const std::string& text, const pf::Value& attributes);
    // Named so because every control answers badge() with its cursor badge.
    GXImageControl* badgeControl() const { return _badge.get(); }
    void setBadge(pf::Ref<GXImageControl> badge) { _badge = std::move(badge); }
    GXImageControl* backgroundImage() const { return _backgroundImage.get(); }
    void setBackgroundImage(pf::Ref<GXImageControl> image) { _backgroundImage = std::move(image); }
    GXImageControl* image() const { return _image.get(); }
    void setImage(pf::Ref<GXImageControl> image);
    const std::string& badgeName() const { return _badgeName; }
    void setBadgeName(std::string name) { _badgeName = std::move(name); }
    const std::string& backgroundName() const { return _backgroundName; }
    void setBackgroundName(std::string name) { _backgroundName = std::move(name); }
    const std::string& imageName() const { return _imageName; }
    void setImageName(std::string name) { _imageName = std::move(name); }
    // The background is painted into the poster's bitmap, never by the overlay's own layer.
    PFColor* backgroundColor() const { return _overlayBackgroundColor.get(); }
    void setBackgroundColor(pf::Ref<PFColor> color) { _overlayBackgroundColor = std::move(color); }

    // Names what the overlay paints into a bitmap: two overlays of one ID paint the same.
    virtual std::string overlayID() const;

    // The share of the width kept clear at each side; kinds of overlay set their own.
    virtual double horizontalPaddingFactor() const { return 0.04; }
    pf::Rect drawingBoundsWithFrame(const pf::Rect& frame);
    pf::Rect titleFrameWithSizeSetFrame(pf::Size size, bool setFrame);
    pf::Rect subtitleFrameWithSizeSetFrame(pf::Size size, bool setFrame);
    pf::Rect badgeFrameWithSizeSetFrame(pf::Size size, bool setFrame);
    void clearCachedSafeFrame() { _cachedSafeFrame = {}; }
    const pf::Rect& cachedTitleFrame() const { return _cachedTitleFrame; }
    const pf::Rect& cachedSubtitleFrame() const { return _cachedSubtitleFrame; }
    const pf::Rect& cachedBadgeFrame() const { return _cachedBadgeFrame; }
    const pf::Rect& cachedImageFrame() const { return _cachedImageFrame; }

    void layoutSubcontrols() override;
    virtual void decorateImageInContextRect(pf::GraphicsContext& context, const pf::Rect& rect);

protected:
    ~GXPosterOverlayControl() override;

    // The flows, given the safe frame and the bounds; with `setFrames` they also place the text
    // and image controls (the badge is only ever cached, for painting).
    virtual void layoutTextThenBadge(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames);
    virtual void layoutBadgeThenText(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames);
    virtual void layoutTopToBottom(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames, bool horizontal);
    virtual void layoutCustom(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames);
    // What a flow of a kind of overlay computed, for the layout and the painting that follow.
    void setCachedTitleFrame(const pf::Rect& frame) { _cachedTitleFrame = frame; }
    void setCachedSubtitleFrame(const pf::Rect& frame) { _cachedSubtitleFrame = frame; }
    void setCachedBadgeFrame(const pf::Rect& frame) { _cachedBadgeFrame = frame; }

private:
    pf::Rect safeFrameForFrame(const pf::Rect& frame) const;
    double topToBottomBlockHeight() const;
    pf::Rect textFrame(GXTextControl* text, pf::Rect& cache, bool setFrame);
    void runFlow(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames);
    void layoutHorizontal(const pf::Rect& frame, bool setFrames, bool badgeFirst);
    void clearPartCaches();
    pf::Ref<GXTextControl> makeText(const std::string& text, const pf::Value& attributes, GXTextControl* old);

    float _coverPercentage = 0;
    int32_t _overlayFlowMode = 0;
    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _subtitle;
    pf::Ref<GXImageControl> _badge;
    std::string _badgeName;
    pf::Ref<GXImageControl> _backgroundImage;
    std::string _backgroundName;
    pf::Ref<GXImageControl> _image;
    std::string _imageName;
    pf::Ref<PFColor> _overlayBackgroundColor;
    pf::Rect _cachedTitleFrame;
    pf::Rect _cachedSubtitleFrame;
    pf::Rect _cachedBadgeFrame;
    pf::Rect _cachedImageFrame;
    pf::Rect _cachedSafeFrame;
};
