#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXHorizontalDividerControl;
class GXImageControl;
class GXTextControl;
class KRXImage;
class PFColor;
namespace pf {
class AttributedString;
}

// The long description of one item on detail pages: the owner draws the artwork in the top left
// corner; beside it, bottom-aligned with it, a column of short facts; under it the title row with
// the rating badge and a top-right image, a divider, the summary, a second divider and the
// copyright line. renderedSize answers the height down to the copyright.
class GXMetadataLongDescriptionControl : public GXControl {
public:
    GXMetadataLongDescriptionControl();

    void setTitle(const std::string& title);
    void setTitleSubtext(const std::string& subtext);
    // A number before the title ("3. Title"); none forgets it.
    void setTrackNumber(std::optional<int64_t> number);
    void setLabel(const std::string& label);
    void setLabelSubtext(const std::string& subtext);
    void setPrice(const std::string& price);
    void setFormatControl(pf::Ref<GXControl> control);
    void setReleaseDate(const std::string& date);
    void setLength(const std::string& length);
    void setStudioName(const std::string& name);
    // The rating's badge, through the rating-string transformer.
    void setRating(const std::string& rating);
    void setUserRatingControl(pf::Ref<GXControl> control);
    void setTopRightImage(pf::Ref<KRXImage> image);
    // Markup ("<i>") is read from the text as given; character references are decoded afterwards
    // inside the runs, so an escaped "&lt;i&gt;" shows as text and never becomes markup.
    void setSummary(const std::string& summary);
    // Ignored unless both lists have as many elements; kept, not shown by this layout.
    void setMetadataWithLabels(const std::vector<pf::Value>& values, const std::vector<pf::Value>& labels);
    void setCopyright(const std::string& copyright);
    void resetAllFields();

    // The rating badge is tinted with the title colour, the top-right image with the body colour.
    void setTitleColor(pf::Ref<PFColor> color);
    void setBodyColor(pf::Ref<PFColor> color);
    void setSecondaryBodyColor(pf::Ref<PFColor> color);
    int64_t alignment() const { return _alignment; }
    void setAlignment(int64_t alignment) { _alignment = alignment; }
    pf::Size artworkSize() const { return _artworkSize; }
    void setArtworkSize(pf::Size size);

    GXImageControl* topRightImageControl() const { return _topRightImageLayer.get(); }
    GXTextControl* titleLayer() const { return _titleLayer.get(); }
    GXTextControl* titleSubtextLayer() const { return _titleSubtextLayer.get(); }
    GXTextControl* summaryLayer() const { return _summaryLayer.get(); }
    GXTextControl* copyrightLayer() const { return _copyrightLayer.get(); }
    GXImageControl* ratingImageLayer() const { return _ratingImageLayer.get(); }
    GXHorizontalDividerControl* topDivider() const { return _topDivider.get(); }
    GXHorizontalDividerControl* bottomDivider() const { return _bottomDivider.get(); }
    // The fact column from the top: label, label subtext, price, release date, length, studio.
    std::vector<GXTextControl*> factLayers() const;
    const std::vector<pf::Value>& metadataObjs() const { return _metadataObjs; }
    const std::vector<pf::Value>& metadataLabels() const { return _metadataLabels; }

    // (bounds width, bounds height less the copyright's y), laying out first when not known.
    pf::Size renderedSize();

    void layoutSubcontrols() override;
    void windowMaxBoundsChanged() override;
    std::string accessibilityScreenContent() const override;

    // What the layout needs to know of the content; the frames follow from it alone.
    struct LayoutInput {
        pf::Size bounds;
        pf::Size artworkSize;
        // The fact column from the bottom up: user rating, format badge (when there is one),
        // studio, length, release date, price, label subtext, label.
        std::vector<pf::Size> facts;
        bool hasUserRating = false;
        double titleHeight = 0;
        double copyrightHeight = 0;
        double ratingAspectRatio = 0;
        double topRightAspectRatio = 0;  // 0 without a top-right image
        // The title's fitting size within a width, and the summary's rendered size within a box.
        std::function<pf::Size(pf::Size)> titleSizeWithin;
        std::function<pf::Size(pf::Size)> summarySizeWithin;
    };
    struct LayoutFrames {
        std::vector<pf::Rect> facts;  // in the order of LayoutInput::facts
        pf::Rect title, ratingBadge, topRightImage, topDivider, summaryBox, summary, bottomDivider, copyright;
        double totalHeight = 0;
    };
    static LayoutFrames layoutFramesForInput(const LayoutInput& input);

protected:
    ~GXMetadataLongDescriptionControl() override;

private:
    void _setTitle(const std::string& title);
    void _setTitleSubtext(const std::string& subtext);
    void _setTrackNumber(std::optional<int64_t> number);
    void _setLabel(const std::string& label);
    void _setLabelSubtext(const std::string& subtext);
    void _setPrice(const std::string& price);
    void _setFormatControl(pf::Ref<GXControl> control);
    void _setReleaseDate(const std::string& date);
    void _setLength(const std::string& length);
    void _setStudioName(const std::string& name);
    void _setRating(const std::string& rating);
    void _setUserRatingControl(pf::Ref<GXControl> control);
    void _setTopRightImage(pf::Ref<KRXImage> image);
    void _setSummary(const std::string& summary);
    void _setMetadataWithLabels(const std::vector<pf::Value>& values, const std::vector<pf::Value>& labels);
    void _setCopyright(const std::string& copyright);
    void contentChanged();
    void setSecondaryText(GXTextControl& layer, const std::string& text);
    pf::Ref<GXControl> replacePart(pf::Ref<GXControl> old, pf::Ref<GXControl> replacement);

    pf::Ref<GXTextControl> _titleLayer;
    pf::Ref<GXTextControl> _titleSubtextLayer;
    pf::Ref<GXTextControl> _labelLayer;
    pf::Ref<GXTextControl> _labelSubtextLayer;
    pf::Ref<GXTextControl> _priceLayer;
    pf::Ref<GXControl> _formatControl;
    pf::Ref<GXTextControl> _releaseDateLayer;
    pf::Ref<GXTextControl> _lengthLayer;
    pf::Ref<GXTextControl> _studioNameLayer;
    pf::Ref<GXImageControl> _ratingImageLayer;
    pf::Ref<GXControl> _userRatingControl;
    pf::Ref<GXImageControl> _topRightImageLayer;
    pf::Ref<GXTextControl> _summaryLayer;
    pf::Ref<GXTextControl> _copyrightLayer;
    std::optional<int64_t> _trackNumber;
    pf::Ref<GXHorizontalDividerControl> _topDivider;
    pf::Ref<GXHorizontalDividerControl> _bottomDivider;
    std::vector<pf::Value> _metadataObjs;
    std::vector<pf::Value> _metadataLabels;
    double _totalHeight = 0;
    int64_t _alignment = 1;
    pf::Size _artworkSize;
    pf::Ref<PFColor> _titleColor;
    pf::Ref<PFColor> _bodyColor;
    pf::Ref<PFColor> _secondaryBodyColor;
};

// The summary's text as the long description shows it: markup applied to the raw text, then
// character references decoded once inside each run.
pf::Ref<pf::AttributedString> GXLongDescriptionSummaryString(const std::string& summary, const pf::Value& attributes);
