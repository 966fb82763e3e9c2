#pragma once

#include "ui/core/controls/GXControl.h"

// A list header made of a channel's picture. Menu views only recognise it by its class, to give
// it the whole width and its own header spaces; the channel screens fill it.
class KRXImageHeaderView : public GXControl {
public:
    KRXImageHeaderView() = default;

protected:
    ~KRXImageHeaderView() override = default;
};
