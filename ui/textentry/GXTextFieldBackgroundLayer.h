#pragma once

#include "ui/controls/GXHorizontalSegmentedWidget.h"

// The image strip drawn behind a text field.
class GXTextFieldBackgroundLayer : public GXHorizontalSegmentedWidget {
public:
    GXTextFieldBackgroundLayer();

protected:
    ~GXTextFieldBackgroundLayer() override;
};
