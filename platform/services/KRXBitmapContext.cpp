#include "platform/services/KRXBitmapContext.h"

#include "platform/graphics/GraphicsContext.h"

pf::Ref<pf::GraphicsContext> KRXCreateBitmapContextWithAlpha(int width, int height) {
    return pf::GraphicsContext::bitmapContext(width, height, true);
}
