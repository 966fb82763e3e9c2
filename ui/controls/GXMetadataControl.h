#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXHorizontalDividerControl;
class GXImageControl;
class GXMetadataLinesLayer;
class GXTextControl;
class KRXImage;

// The metadata block of preview panes and detail screens: a title line with its badges, a wrapped
// summary, label/value lines and a copyright, spaced by three dividers. Its caller fills it field
// by field and either gives it a frame or asks renderedSize for the height the content needs.
class GXMetadataControl : public GXControl {
public:
    GXMetadataControl();

    void setTitle(const std::string& title);
    void setRightJustifiedTitle(const std::string& title);
    std::string rightJustifiedTitle() const;
    // The badge of the theme's rating image for the string; empty gives no image.
    void setRating(const std::string& rating);
    void setRatingImage(pf::Ref<KRXImage> image);
    void setNumberOfLikesNumberOfDislikes(int64_t likes, int64_t dislikes);
    GXImageControl* topRightImageControl() const { return _topRightImageLayer.get(); }
    void setTopRightImage(pf::Ref<KRXImage> image);
    void setBottomRightImage(pf::Ref<KRXImage> image);
    void setSummary(const std::string& summary);
    // Kept only when both arrays have as many elements; otherwise the earlier ones stay.
    void setMetadataWithLabels(const pf::Value& values, const pf::Value& labels);
    void setCopyright(const std::string& copyright);
    void resetAllFields();
    int64_t alignment() const { return _alignment; }
    void setAlignment(int64_t alignment) { _alignment = alignment; }

    // (bounds width, the height the content needs), laying out first when that is not known.
    pf::Size renderedSize();

    GXTextControl* titleLayer() const { return _titleLayer.get(); }
    GXTextControl* summaryLayer() const { return _summaryLayer.get(); }
    GXTextControl* copyrightLayer() const { return _copyrightLayer.get(); }
    GXImageControl* ratingImageLayer() const { return _ratingImageLayer.get(); }
    GXControl* likesRatingLayer() const { return _likesRatingLayer.get(); }
    GXMetadataLinesLayer* metadataLinesLayer() const { return _metadataLinesLayer.get(); }
    GXHorizontalDividerControl* topDividerLayer() const { return _topDividerLayer.get(); }

    void windowMaxBoundsChanged() override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXMetadataControl() override;

private:
    void _setTitle(const std::string& title);
    void _setRating(const std::string& rating);
    void _setNumberOfLikesNumberOfDislikes(int64_t likes, int64_t dislikes);
    void _setTopRightImage(pf::Ref<KRXImage> image);
    void _setBottomRightImage(pf::Ref<KRXImage> image);
    void _setSummary(const std::string& summary);
    void _setMetadataWithLabels(const pf::Value& values, const pf::Value& labels);
    void _setCopyright(const std::string& copyright);
    void contentChanged();
    void hideEverything();

    pf::Ref<GXTextControl> _titleLayer;
    pf::Ref<GXTextControl> _rightJustifiedTitleLayer;
    pf::Ref<GXImageControl> _ratingImageLayer;
    pf::Ref<GXControl> _likesRatingLayer;
    pf::Ref<GXImageControl> _topRightImageLayer;
    pf::Ref<GXImageControl> _bottomRightImageLayer;
    pf::Ref<GXTextControl> _summaryLayer;
    pf::Ref<GXMetadataLinesLayer> _metadataLinesLayer;
    pf::Ref<GXTextControl> _copyrightLayer;
    pf::Ref<GXHorizontalDividerControl> _topDividerLayer;
    pf::Ref<GXHorizontalDividerControl> _middleDividerLayer;
    pf::Ref<GXHorizontalDividerControl> _bottomDividerLayer;
    pf::Value _metadataObjs;
    pf::Value _metadataLabels;
    float _totalHeight = 0;
    int64_t _alignment = 0;
};
