#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"

class GXAsyncImageControl;
class GXControl;

// The three side-by-side pictures (previous, current, next) of a full-screen photo view that
// left, right and a drag move through. Shared by the full-screen views over assets and over data
// items. Main thread.

// A picture with the loading spinner and the load-failure image; a movie wears the play badge.
pf::Ref<GXAsyncImageControl> GXMakeSwipeSlide(pf::IRef<GXImageProxy> proxy, bool movie);
// A picture without actions slides to its new place (0.5 s, ease-out) when it moves.
void GXGiveSwipeSlideActions(GXControl& slide);
// Each of the view's pictures takes its bounds, centred one width apart around its middle and
// shifted by the drag. Nothing while the view has no size; the first layout jumps into place.
void GXLayoutSwipeSlides(GXControl& view, float touchOffset, bool& initialLayoutCompleted);
