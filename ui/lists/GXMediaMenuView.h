#pragma once

#include "ui/lists/GXMenuView.h"

class GXAlignmentAdjustingTextControl;
class GXWaitSpinnerControl;

// The view of most list screens: a menu view with the focused row's preview beside the list, an
// optional header above it, a list description, a wait spinner and an error text centred on the
// list. A centred view has no preview. Header spaces, the preview gap and offsets are normalised
// lengths; a negative header space means none has been chosen yet.
class GXMediaMenuView : public GXMenuView {
public:
    explicit GXMediaMenuView(int32_t listAlignment = 2);

    GXControl* preview() const { return _preview.get(); }
    void setPreview(pf::Ref<GXControl> preview);
    const std::string& previewLabel() const { return _previewLabel; }
    void setPreviewLabel(std::string label);
    GXControl* listHeader() const { return _listHeader.get(); }
    void setListHeader(pf::Ref<GXControl> header);
    std::string listDescription() const;
    void setListDescription(std::optional<std::string> text);
    GXAlignmentAdjustingTextControl* descriptionControl() const { return _descriptionControl.get(); }
    bool showListSpinner() const { return _showListSpinner; }
    void setShowListSpinner(bool show);
    GXWaitSpinnerControl* listSpinner() const { return _listSpinner.get(); }
    void setListSpinner(pf::Ref<GXWaitSpinnerControl> spinner);
    GXTextControl* listError() const { return _listError.get(); }
    void setListError(pf::Ref<GXTextControl> error);
    void setListErrorAttributes(std::optional<std::string> text, pf::Value attributes);

    bool headerCanExpandListWidth() const { return _headerCanExpandListWidth; }
    void setHeaderCanExpandListWidth(bool expand) { _headerCanExpandListWidth = expand; }
    float headerMaxWidth() const { return _headerMaxWidth; }
    void setHeaderMaxWidth(float width) { _headerMaxWidth = width; }
    float previewTrailingGap() const { return _previewTrailingGap; }
    void setPreviewTrailingGap(float gap) { _previewTrailingGap = gap; }
    float headerSpaceAbove() const { return _headerSpaceAbove; }
    void setHeaderSpaceAbove(float space) { _headerSpaceAbove = space; }
    float headerSpaceBelow() const { return _headerSpaceBelow; }
    void setHeaderSpaceBelow(float space) { _headerSpaceBelow = space; }
    float previewOffsetX() const { return _previewOffsetX; }
    void setPreviewOffsetX(float offset) { _previewOffsetX = offset; }
    float previewOffsetY() const { return _previewOffsetY; }
    void setPreviewOffsetY(float offset) { _previewOffsetY = offset; }

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const override;
    bool _listIsFocused() const;

protected:
    ~GXMediaMenuView() override;

private:
    void chooseDefaultHeaderSpaces(const GXControl& header);

    pf::Ref<GXControl> _preview;
    std::string _previewLabel;
    pf::Ref<GXControl> _listHeader;
    pf::Ref<GXAlignmentAdjustingTextControl> _descriptionControl;
    bool _headerCanExpandListWidth = false;
    bool _showListSpinner = false;
    float _headerMaxWidth = 0;
    float _previewTrailingGap = 0;
    float _headerSpaceAbove = 0;
    float _headerSpaceBelow = 0;
    float _previewOffsetX = 0;
    float _previewOffsetY = 0;
    pf::Ref<GXWaitSpinnerControl> _listSpinner;
    pf::Ref<GXTextControl> _listError;
};
