/*
 * Declares a control that combines a title line, two dividers, a summary and swappable metadata
 * pages. Text and metadata come in through the setters, and the layout then reads the display
 * option and the current index to choose what to show. toggleSummaryMetadataView keeps these two
 * in step, while their plain setters store a value and do nothing else.
 */
#pragma once

#include "ui/controls/GXMetadataContainer.h"
#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXHorizontalDividerControl;
class GXMetadataTitleControl;
class GXTextControl;
class KRXImage;

// The text column of item detail screens: a title line, a summary and pages of detail columns.
// A button cycles the views: summary with the first page, the summary alone, then each further
// page alone; each switch is spoken by the screen reader.
class GXDetailedMetadataControl : public GXControl, public GXMetadataContainer {
public:
    GXDetailedMetadataControl();

    GXMetadataTitleControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* summaryControl() const { return _summaryControl.get(); }
    GXHorizontalDividerControl* topDivider() const { return _topDivider.get(); }
    GXHorizontalDividerControl* middleDivider() const { return _middleDivider.get(); }

    bool shouldDisplayTitle() const { return _shouldDisplayTitle; }
    void setShouldDisplayTitle(bool display);
    void setTitle(const std::string& title);
    void setTitleSubtext(const std::string& subtext);
    PFColor* titleColor() const { return _titleColor.get(); }
    void setTitleColor(pf::Ref<PFColor> color);
    PFColor* textColor() const { return _textColor.get(); }
    void setTextColor(pf::Ref<PFColor> color);
    void setRating(const std::string& rating);
    void setTopRightImage(pf::Ref<KRXImage> image);
    void setTopRightImage2(pf::Ref<KRXImage> image);
    void setTopLeftImage(pf::Ref<KRXImage> image);
    bool hasLumoraExtrasBadge() const { return _hasLumoraExtrasBadge; }
    void setHasLumoraExtrasBadge(bool has);
    // Changes only while the control has a badge; without one, setLumoraExtrasBadgeIsVisible is
    // ignored.
    bool lumoraExtrasBadgeIsVisible() const { return _lumoraExtrasBadgeIsVisible; }
    void setLumoraExtrasBadgeIsVisible(bool visible);

    void setSummary(const std::string& summary);
    // Does nothing while the summary is out of the view.
    void toggleSummaryMetadataView();
    // Pages that take metadata only; any other control is refused.
    void addDetailPage(pf::Ref<GXControl> page);
    // Into the current page, as a new column under the first label.
    void setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) override;
    void addDetailStringsWithLabel(const std::vector<std::string>& strings,
                                   const std::string* label);

    const std::vector<pf::Ref<GXControl>>& detailControls() const { return _detailControls; }
    int64_t currentDetailIndex() const { return _currentDetailIndex; }
    // Unchecked, and neither hides the old page nor asks for a layout.
    void setCurrentDetailIndex(int64_t index) { _currentDetailIndex = index; }
    int64_t displayOption() const { return _displayOption; }
    // 0 is summary with page, 1 the summary alone, 2 and up the current page alone. The caller has
    // to ask for a layout.
    void setDisplayOption(int64_t option) { _displayOption = option; }
    double maxSummaryHeight() const { return _maxSummaryHeight; }
    // A normalised height, not screen units.
    void setMaxSummaryHeight(double height) { _maxSummaryHeight = height; }
    GXTextControl* expiryControl() const { return _expiryControl.get(); }
    void setExpiryControl(pf::Ref<GXTextControl> control);
    const pf::Value& ratingsControls() const { return _ratingsControls; }
    void setRatingsControls(pf::Value controls) { _ratingsControls = std::move(controls); }
    // Null when the index is out of range.
    GXControl* currentDetailControl() const;

    // Keeps the given width and caps the page height as the combined view does.
    pf::Size metadataSizeThatFits(pf::Size size) const;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    double renderedHeightForWidth(double width) const;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    // Protected, so outside code cannot delete the control directly or create one on the stack.
    ~GXDetailedMetadataControl() override;

private:
    // Asks the view tree itself, so there is no separate flag to keep in step.
    bool summaryIsShown() const;

    pf::Ref<GXMetadataTitleControl> _titleControl;
    pf::Ref<GXHorizontalDividerControl> _topDivider;
    pf::Ref<GXHorizontalDividerControl> _middleDivider;
    pf::Ref<GXTextControl> _summaryControl;
    bool _shouldDisplayTitle = true;
    bool _hasLumoraExtrasBadge = false;
    bool _lumoraExtrasBadgeIsVisible = false;
    // In the order they were added, which is also the order of toggling.
    std::vector<pf::Ref<GXControl>> _detailControls;
    int64_t _currentDetailIndex = 0;
    double _maxSummaryHeight = 0;
    pf::Ref<PFColor> _titleColor;
    pf::Ref<PFColor> _textColor;
    pf::Ref<GXTextControl> _expiryControl;
    // When toggling reaches a further page, the index is this value minus 2: option 3 goes with
    // index 1, option 4 with index 2.
    int64_t _displayOption = 0;
    pf::Value _ratingsControls;
};
