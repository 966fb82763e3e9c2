#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <vector>

class GXHorizontalDividerControl;
class GXMediaShelfView;
class GXMetadataLinesLayer;
class GXMetadataTitleControl;
class GXPosterControl;
class GXTableView;
class GXTextControl;
class KRXImageHeaderView;

// The upper part of an item detail under an image header: the header across the top, the poster
// with its reflection at the left (copyright and user ratings under its picture), and beside it
// a column of title and, by display mode, summary and table, summary alone, metadata lines or
// footnote, with a shelf below the column. Lengths are those of the 1080-line screen, normalised.
class KRXItemDetailWithImageHeaderTopPart : public GXControl {
public:
    static constexpr int32_t kLayoutFull = 0;
    static constexpr int32_t kLayoutCompact = 1;
    static constexpr int32_t kPosterAlignmentDefault = 0;
    static constexpr int32_t kPosterAlignmentTop = 1;

    KRXItemDetailWithImageHeaderTopPart();

    KRXImageHeaderView* imageHeaderView() const { return _imageHeaderView.get(); }
    void setImageHeaderView(pf::Ref<KRXImageHeaderView> view);
    GXMetadataTitleControl* titleView() const { return _titleView.get(); }
    void setTitleView(pf::Ref<GXMetadataTitleControl> view);
    GXPosterControl* posterView() const { return _posterView.get(); }
    void setPosterView(pf::Ref<GXPosterControl> view);
    GXTableView* tableView() const { return _tableView.get(); }
    void setTableView(pf::Ref<GXTableView> view);
    GXMediaShelfView* shelfView() const { return _shelfView.get(); }
    // Six columns; the part takes focus when the shelf does.
    void setShelfView(pf::Ref<GXMediaShelfView> view);
    GXTextControl* summaryView() const { return _summaryView.get(); }
    void setSummaryView(pf::Ref<GXTextControl> view);
    GXTextControl* footnoteView() const { return _footnoteView.get(); }
    void setFootnoteView(pf::Ref<GXTextControl> view);
    GXTextControl* copyrightView() const { return _copyrightView.get(); }
    void setCopyrightView(pf::Ref<GXTextControl> view);
    const std::vector<pf::Ref<GXControl>>& userRatingViews() const { return _userRatingViews; }
    void setUserRatingViews(std::vector<pf::Ref<GXControl>> views);
    GXMetadataLinesLayer* lines() const { return _lines.get(); }
    void setLines(pf::Ref<GXMetadataLinesLayer> lines);
    GXHorizontalDividerControl* titleDivder() const { return _titleDivder.get(); }
    void setTitleDivder(pf::Ref<GXHorizontalDividerControl> divider);
    GXHorizontalDividerControl* metadataDivder() const { return _metadataDivder.get(); }
    void setMetadataDivder(pf::Ref<GXHorizontalDividerControl> divider);

    int32_t layoutStyle() const { return _layoutStyle; }
    void setLayoutStyle(int32_t style);
    int32_t displayMode() const { return _displayMode; }
    void setDisplayMode(int32_t mode);
    int32_t mainImageStyle() const { return _mainImageStyle; }
    void setMainImageStyle(int32_t style);
    int32_t posterAlignment() const { return _posterAlignment; }
    void setPosterAlignment(int32_t alignment);
    // The column's width in screen units.
    float metadataWidth() const;

    bool acceptsFocus() const override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~KRXItemDetailWithImageHeaderTopPart() override;

private:
    struct Constants;
    const Constants& constants() const;
    // The summary's height limit in the current layout and mode, in screen units.
    double summaryLimit() const;
    // Replaces a child: the old one leaves, the new one is added.
    void replaceChild(GXControl* old, GXControl* replacement);
    // Lays out the column from y0 (from the top) and gives the column's bottom.
    double layoutColumn(double y0, double height);
    void layoutPoster(double headerBottom, double height);

    pf::Ref<KRXImageHeaderView> _imageHeaderView;
    pf::Ref<GXMetadataTitleControl> _titleView;
    pf::Ref<GXPosterControl> _posterView;
    pf::Ref<GXTableView> _tableView;
    pf::Ref<GXMediaShelfView> _shelfView;
    pf::Ref<GXTextControl> _summaryView;
    pf::Ref<GXTextControl> _footnoteView;
    pf::Ref<GXTextControl> _copyrightView;
    std::vector<pf::Ref<GXControl>> _userRatingViews;
    pf::Ref<GXMetadataLinesLayer> _lines;
    pf::Ref<GXHorizontalDividerControl> _titleDivder;
    pf::Ref<GXHorizontalDividerControl> _metadataDivder;
    int32_t _layoutStyle = kLayoutFull;
    int32_t _displayMode = 0;
    int32_t _mainImageStyle = 0;
    int32_t _posterAlignment = kPosterAlignmentDefault;
};
