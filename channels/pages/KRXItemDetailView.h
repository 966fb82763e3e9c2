#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXCoverArtPreviewControl;
class GXCursorControl;
class GXHorizontalDividerControl;
class GXImageProxy;
class GXMediaShelfView;
class GXMetadataLinesLayer;
class GXMetadataTitleControl;
class GXTableView;
class GXTextControl;

// The view of a channel's item-detail page: the item's poster at the left with a caption under
// it, a metadata column at the right (title, then by display mode a summary with a table, the
// summary alone, metadata lines or a footnote, between thin dividers), a centre shelf under the
// column, a bottom shelf along the foot and a divider control across. Inside a scroll control it
// lays out from its own fitting height; elsewhere on fixed positions.
class KRXItemDetailView : public GXControl {
public:
    // Main image styles.
    static constexpr int32_t kStyleMoviePoster = 0;
    static constexpr int32_t kStyleSquarePoster = 1;
    static constexpr int32_t kStyleWidePoster = 2;
    static constexpr int32_t kStyleFourThreePoster = 3;
    // Display modes.
    static constexpr int32_t kModeSummaryAndTable = 0;
    static constexpr int32_t kModeSummary = 1;
    static constexpr int32_t kModeMetadataLines = 2;
    static constexpr int32_t kModeFootnote = 3;

    KRXItemDetailView();

    GXCoverArtPreviewControl* mainImageControl() const { return _mainImageControl.get(); }
    GXHorizontalDividerControl* summaryTopDivider() const { return _summaryTopDivider.get(); }
    GXHorizontalDividerControl* summaryBottomDivider() const { return _summaryBottomDivider.get(); }
    GXTextControl* mainImageTextControl() const { return _mainImageTextControl.get(); }
    GXTextControl* summaryControl() const { return _summaryControl.get(); }
    GXTextControl* footnoteControl() const { return _footnoteControl.get(); }
    GXCursorControl* cursor() const { return _cursor.get(); }
    GXTableView* table() const { return _table.get(); }
    GXMetadataLinesLayer* lines() const { return _lines.get(); }
    GXMetadataTitleControl* titleControl() const { return _titleControl.get(); }

    bool verticallyCentered() const { return _verticallyCentered; }
    void setVerticallyCentered(bool centered) { _verticallyCentered = centered; }
    int32_t mainImageStyle() const { return _mainImageStyle; }
    void setMainImageStyle(int32_t style) { _mainImageStyle = style; }
    int32_t displayMode() const { return _displayMode; }
    void setDisplayMode(int32_t mode);

    pf::IRef<GXImageProxy> mainImageProxy() const;
    void setMainImageProxy(pf::IRef<GXImageProxy> proxy);
    std::string mainImageText() const;
    void setMainImageText(const std::string& text);
    std::string summary() const;
    // Null gives an empty summary.
    void setSummary(const std::string* summary);
    std::string footnote() const;
    // Null keeps the footnote there is.
    void setFootnote(const std::string* footnote);

    GXMediaShelfView* centerShelf() const { return _centerShelf.get(); }
    void setCenterShelf(pf::Ref<GXMediaShelfView> shelf);
    GXMediaShelfView* bottomShelf() const { return _bottomShelf.get(); }
    void setBottomShelf(pf::Ref<GXMediaShelfView> shelf);
    GXControl* divider() const { return _divider.get(); }
    void setDivider(pf::Ref<GXControl> divider);

    // The metadata column's width in screen units; 0 for an unknown style.
    float metadataWidth() const;

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void layoutSubcontrolsRelativeToBounds();
    std::string accessibilityScreenContent() const;

protected:
    ~KRXItemDetailView() override;

private:
    struct StyleConstants;
    static const StyleConstants& constants(int32_t style);
    void layoutScrolling();
    void layoutFixed();
    // Lays out the column content below the top divider at y (design units) with `free` units of
    // height for the summary of modes 1 and 3.
    void layoutColumnContent(double x, double width, double y, double free, pf::Size linesBox);
    void placeCaption(double imageY, double imageHeight, double fallbackY);
    void imageUpdated();

    pf::Ref<GXCoverArtPreviewControl> _mainImageControl;
    pf::Ref<GXHorizontalDividerControl> _summaryTopDivider;
    pf::Ref<GXHorizontalDividerControl> _summaryBottomDivider;
    pf::Ref<GXTextControl> _mainImageTextControl;
    pf::Ref<GXTextControl> _summaryControl;
    pf::Ref<GXTextControl> _footnoteControl;
    pf::Ref<GXCursorControl> _cursor;
    bool _verticallyCentered = false;
    int32_t _mainImageStyle = 0;
    int32_t _displayMode = 0;
    pf::Ref<GXTableView> _table;
    pf::Ref<GXMetadataLinesLayer> _lines;
    pf::Ref<GXMediaShelfView> _centerShelf;
    pf::Ref<GXControl> _divider;
    pf::Ref<GXMediaShelfView> _bottomShelf;
    pf::Ref<GXMetadataTitleControl> _titleControl;
    pf::Ref<pf::Object> _imageObserver;
};
