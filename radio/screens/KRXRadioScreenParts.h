#pragma once

#include "platform/base/Object.h"

#include <string>

class GXControl;
class KRXActionButtonMenuItem;

// Pieces the radio's screens share.

// A row whose action button shows only while the row has the focus: losing the focus puts the
// row's menu item back in front and hides the button at once; taking it fades the button in.
void KRXRadioActionButtonRowWillLoseFocus(KRXActionButtonMenuItem& row);
void KRXRadioActionButtonRowDidTakeFocus(KRXActionButtonMenuItem& row, double fadeDuration);

// The preview pane of a row that stands for the radio itself: the radio's icon over a line of
// instruction.
pf::Ref<GXControl> KRXRadioIconPreviewWithInstruction(const std::string& instruction);

// The "loading" prompt a radio screen shows when its data is slow to come.
pf::Ref<GXControl> KRXRadioLoadingPrompt();
