#include "photos/GXOstrelSlideshowControl.h"

#include "platform/slideshow/MROstrelLayer.h"
#include "platform/slideshow/SXDocument.h"
#include "ui/core/window/GXScreen.h"

GXOstrelSlideshowControl::GXOstrelSlideshowControl() : GXControl(pf::Ref<PFLayer>(pf::make<MROstrelLayer>())) {
    auto* layer = ostrelLayer();
    layer->setGeometryFlipped(true);
    setOpaque(true);
    layer->setSlidesAreReadonly(true);
    layer->setDocument(pf::make<SXDocument>());
    pf::Rect screen = GXScreen::drawingBounds();
    layer->setFrame(pf::Rect(0, 0, screen.size.width, screen.size.height));
}

GXOstrelSlideshowControl::~GXOstrelSlideshowControl() = default;

MROstrelLayer* GXOstrelSlideshowControl::ostrelLayer() const { return static_cast<MROstrelLayer*>(layer()); }
