/*
 * Posts focus context changes to the default notification center, but only while a process-wide
 * flag, off at the start, says a screen reader is enabled.
 */
#include "ui/accessibility/GXAXFocusContext.h"

#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controls/GXControl.h"

#include <atomic>

namespace {

std::atomic<bool> screenReaderEnabled{false};

void post(pf::Object* object, bool cacheOnly) {
    if (!object || !screenReaderEnabled.load()) return;
    // An object that is not a GXControl skips the hidden test and is still posted.
    if (auto* control = dynamic_cast<GXControl*>(object); control && control->isHidden()) return;
    pf::Value userInfo;
    // The key is present only for cache-only changes; otherwise userInfo stays
    // default-constructed.
    if (cacheOnly) userInfo = pf::Value::dictionary({{GXAXFocusContextCacheOnlyKey, true}});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXAXFocusContextDidChangeNotification, object, std::move(userInfo));
}

}  // namespace

void GXAXPostFocusContextChange(pf::Object* object) { post(object, false); }
void GXAXPostFocusContextChangeCacheOnly(pf::Object* object) { post(object, true); }

bool GXAXScreenReaderIsEnabled() { return screenReaderEnabled.load(); }
void GXAXSetScreenReaderEnabled(bool enabled) { screenReaderEnabled.store(enabled); }
