#include "channels/script/KRXJSTextView.h"

#include "ui/controls/GXTextControl.h"

pf::Ref<GXControl> KRXJSTextView::makeControl() { return pf::make<GXTextControl>(); }
