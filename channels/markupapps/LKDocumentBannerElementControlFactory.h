#pragma once

#include "platform/base/Object.h"

class LKViewElement;

// A document's banner as one control: the header (title, subtitle, buttons, divider) over the
// banner's background picture where the template allows one, else in a box of its own size; with
// a lockup, inside a container that keeps the lockup's stamp in the screen's lower right corner.
// The image header and the header view are kept across updates where the current control holds
// them; `rebuild` does not change that.
pf::Ref<pf::Object> makeDocumentBannerControlUsingControlForceRefresh(const pf::Ref<LKViewElement>& banner,
                                                                     const pf::Ref<pf::Object>& control, bool rebuild);
