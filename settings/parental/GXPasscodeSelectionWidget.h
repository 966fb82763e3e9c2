#pragma once

#include "ui/controls/GXHorizontalSegmentedWidget.h"

// The highlight behind the selected digit (or Done): a stretched three-part picture.
class GXPasscodeSelectionWidget final : public GXHorizontalSegmentedWidget {
public:
    GXPasscodeSelectionWidget();

private:
    ~GXPasscodeSelectionWidget() override = default;
};
