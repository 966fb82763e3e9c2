#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXNormalization.h"

// How a grid or shelf lays out its rows. The row width is kept normalised and read in screen
// points.
class KRXGridConfiguration final : public pf::Object {
public:
    bool allowsWrapping() const { return _allowsWrapping; }
    void setAllowsWrapping(bool allows) { _allowsWrapping = allows; }
    double rowWidth() const { return KRXNormToWidth(_rowWidth); }
    void setRowWidth(double normalized) { _rowWidth = float(normalized); }
    float marginProductWidth() const { return _marginProductWidth; }
    void setMarginProductWidth(float width) { _marginProductWidth = width; }

private:
    ~KRXGridConfiguration() override = default;

    bool _allowsWrapping = true;
    float _rowWidth = 0;
    float _marginProductWidth = 0;
};
