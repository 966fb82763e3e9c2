#pragma once

#include "platform/base/Object.h"

namespace pf {
class GraphicsContext;
}

// A cleared bitmap context with alpha, origin at the bottom left and y up, as pictures drawn in
// code expect; its image is taken with makeImage().
pf::Ref<pf::GraphicsContext> KRXCreateBitmapContextWithAlpha(int width, int height);
