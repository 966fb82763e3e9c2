/*
 * Registers the views, controls and device objects that scripts can use, and connects two native
 * users to them: the pop-up menu's maker and the player's overlay maker. Global rows answer their
 * object to the table, except where the installer adds a class definition to the context itself.
 */
#include "channels/script/KRXInstallScriptUI.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDevice.h"
#include "channels/script/KRXJSYXLocale.h"
#include "channels/script/KRXJSFullScreenMediaBrowser.h"
#include "channels/script/KRXJSPINEntry.h"
#include "channels/script/KRXJSPlayer.h"
#include "channels/script/KRXJSPopUpMenuControl.h"
#include "channels/script/KRXJSRatingControl.h"
#include "channels/script/KRXJSTextEntryControl.h"
#include "channels/script/KRXJSView.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "ui/core/controls/GXControl.h"

#include <string>

void KRXInstallScriptUI() {
    for (const char* name : {"View", "ImageView", "TextView"}) {
        // The name is also the argument that tells makeConstructor which view is wanted, so each
        // lambda keeps a copy.
        const std::string row = name;
        KRXJSContext::setGlobalObjectInstaller(row, [row](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
            return KRXJSView::makeConstructor(js, row);
        });
    }
    KRXJSContext::setGlobalObjectInstaller("PopupMenu", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSPopUpMenuControl::makeConstructor(js);
    });
    KRXJSPopUpMenuControl::installMaker();
    KRXJSContext::setGlobalObjectInstaller("FullScreenMediaBrowser", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSFullScreenMediaBrowser::makeConstructor(js);
    });
    KRXJSContext::setGlobalObjectInstaller("TextEntry", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSTextEntryControl::makeConstructor(js);
    });
    KRXJSContext::setGlobalObjectInstaller("RatingControl", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSMakeRatingControlConstructor(js);
    });
    KRXJSContext::setGlobalObjectInstaller("PINEntry", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSMakePINEntryConstructor(js);
    });
    KRXJSContext::setGlobalObjectInstaller("device", [](KRXJSContext& context, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSMakeDeviceObject(context, js);
    });
    KRXJSContext::setGlobalObjectInstaller("YXLocale", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        // The definition goes into the context directly, which leaves the table no object to
        // place.
        KRXJSYXLocale::addClassDefinitionInContext(js);
        return nullptr;
    });
    // The row's own constant comes back to the table; the other eighteen are set beside it.
    KRXJSContext::setGlobalObjectInstaller("YXLocaleIdentifier", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        // The keys are set on the object found at "krx", so it has to be in place when this row
        // runs.
        KRXJSInstallLocaleKeys(js, KRXObjectRefForPath(js, "krx"));
        return KRXJSValueMakeString(js, "YXLocaleIdentifier");
    });
    // Turns a script value into a function that yields the overlay's control. A value that is no
    // script view gives null, with the exception slot passed along for the conversion to fill. The
    // returned function holds the view strongly, so the view lives as long as the function is
    // kept, and it asks for the control at each call.
    KRXJSPlayer::setOverlayViewMaker([](JSContextRef js, JSValueRef value, JSValueRef* exception) -> KRXJSPlayer::OverlayControl {
        pf::Ref<KRXJSView> view = KRXJSView::viewFromValueInContextException(value, js, exception);
        if (!view) return nullptr;
        return [view] { return pf::Ref<GXControl>(view->control()); };
    });
}
