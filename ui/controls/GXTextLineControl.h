#pragma once

#include "ui/core/controls/GXControl.h"

class GXTypesetLine;

// One typeset line of a scrolling text, drawn from the top of its bounds.
class GXTextLineControl final : public GXControl {
public:
    GXTextLineControl();

    GXTypesetLine* line() const { return _line.get(); }
    void setLine(pf::Ref<GXTypesetLine> line);

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

private:
    ~GXTextLineControl() override;

    pf::Ref<GXTypesetLine> _line;
};
