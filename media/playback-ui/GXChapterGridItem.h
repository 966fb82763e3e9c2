#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

class GXAsyncImageControl;
class GXMarqueeTextControl;

// One cell of the picker's chapter grid: the chapter's picture with its numbered title under
// it. The focus cursor frames the picture only; the title scrolls while the cell has the focus.
class GXChapterGridItem : public GXControl {
public:
    GXChapterGridItem();

    void setChapterInfo(const pf::Value& info);
    const pf::Value& chapterInfo() const { return _chapterInfo; }
    // "GXChapterGridName" filled with the chapter's number and title, for cells and list rows.
    static std::string chapterTitleText(const pf::Value& info);

    GXAsyncImageControl* imageControl() const { return _imageControl.get(); }
    GXMarqueeTextControl* chapterTitleControl() const { return _chapterTitleControl.get(); }

    pf::Rect focusCursorFrame() const override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }

protected:
    ~GXChapterGridItem() override;

private:
    pf::Ref<GXAsyncImageControl> _imageControl;
    pf::Ref<GXMarqueeTextControl> _chapterTitleControl;
    pf::Value _chapterInfo;
};
