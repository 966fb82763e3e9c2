#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

class GXControl;
class GXWaitSpinnerControl;

// The wait spinner a keyboard adds beside the text field: made hidden, named "spinner", on the
// first request, and let go when the text-entry control takes it away.
class GXKeyboardSpinner {
public:
    GXKeyboardSpinner();
    ~GXKeyboardSpinner();
    GXKeyboardSpinner(const GXKeyboardSpinner&) = delete;
    GXKeyboardSpinner& operator=(const GXKeyboardSpinner&) = delete;

    pf::Ref<GXControl> spinner();
    void release();
    void start();
    void stop();

private:
    pf::Ref<GXWaitSpinnerControl> _spinner;
};

// A square at the right end of the field's background, as tall as the theme's spinner ratio of
// the background's height; the zero square without a background.
pf::Rect GXKeyboardSpinnerFrame(const GXControl* textFieldBackground);
