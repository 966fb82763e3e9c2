#include "ui/core/accessibility/GXAXFocusContext.h"

#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/controls/GXControl.h"

namespace {

void post(pf::Object* object, bool cacheOnly) {
    if (!object || !GXAXIsScreenReaderEnabled()) return;
    // Only the control's own flag counts: a control under a hidden parent is still announced,
    // since the parent may be about to show.
    if (auto* control = dynamic_cast<GXControl*>(object); control && control->isHidden()) return;
    pf::Value userInfo;
    if (cacheOnly) userInfo = pf::Value::dictionary({{GXAXFocusContextCacheOnlyKey, true}});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXAXFocusContextDidChangeNotification, object, std::move(userInfo));
}

}  // namespace

void GXAXPostFocusContextChange(pf::Object* object) { post(object, false); }
void GXAXPostFocusContextChangeCacheOnly(pf::Object* object) { post(object, true); }

void GXAXSetScreenReaderEnabled(bool enabled) {
    if (GXSayline* sayline = GXSayline::shared()) sayline->setEnabled(enabled);
}

void GXAXSetInitialText(GXControl* control, const std::string& text) {
    if (GXSayline* sayline = GXSayline::shared()) sayline->setInitialTextForControl(text, control);
}

void GXAXTextChanged(GXControl* control) {
    if (GXSayline* sayline = GXSayline::shared()) sayline->textChanged(control);
}
