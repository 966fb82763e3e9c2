#pragma once

#include "platform/base/Object.h"

#include <string>

class GXControl;
class GXHeaderControl;
class GXMenuController;
class GXTextControl;
class GXWaitSpinnerControl;
namespace pf {
struct Rect;
}

// What the network set-up's screens share of their look.

// The header's icon at the size the wireless screens use.
void KRXHXUseWirelessIconScale(GXMenuController& screen);

// A wait screen's arrangement within bounds: the header high up at full width, the prompt at most
// 0.9 of the width and centred, the spinner (a square of the list-icon height) centred below it.
void KRXHXLayoutWaitScreen(const pf::Rect& bounds, GXHeaderControl& header, GXTextControl& prompt,
                           GXWaitSpinnerControl& spinner);

// A wait screen's parts added to it: an empty header, the prompt (announced to the screen reader)
// and a spinning spinner.
void KRXHXBuildWaitScreen(GXControl& screen, const std::string& prompt, pf::Ref<GXHeaderControl>& header,
                          pf::Ref<GXTextControl>& promptControl, pf::Ref<GXWaitSpinnerControl>& spinner);
