#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>

class GXControl;
class KRXJSContext;

// The native side of a script `View` (and, through its subclasses, of `ImageView` and
// `TextView`): the control the script's changes are applied to. Scripts change views inside
// their evaluation; every change is checked at once and applied on the main thread after the
// evaluation has returned, so a screen never shows half of one script's changes.
class KRXJSView : public pf::Object {
public:
    KRXJSView() = default;

    // Main thread: the control, made by makeControl on first use and kept.
    GXControl* control();
    // The control if it has been made; main thread.
    GXControl* existingControl() const { return _control.get(); }

    // Inside the context: the native view of an object of the context's "View" class (or one
    // derived from it); null with "Object is not a View." for any other value.
    static pf::Ref<KRXJSView> viewFromValueInContextException(JSValueRef value, JSContextRef js, JSValueRef* exception);
    // Inside the context: a new object of the class registered under `className` carrying `view`.
    static JSObjectRef constructObjectWithClassNameWithKRXJSViewInContext(const std::string& className,
                                                                          pf::Ref<KRXJSView> view, JSContextRef js);

    // Inside the context: registers View, ImageView and TextView with the context and answers the
    // constructor of the named one (null for another name).
    static JSObjectRef makeConstructor(JSContextRef js, const std::string& className);

protected:
    ~KRXJSView() override;
    virtual pf::Ref<GXControl> makeControl();

private:
    pf::Ref<GXControl> _control;
};

// Script geometry dictionaries; numbers are taken as 32-bit floats. All keys are required.
std::optional<pf::Rect> KRXJSRectFromObject(JSContextRef js, JSValueRef value);
std::optional<pf::Point> KRXJSPointFromObject(JSContextRef js, JSValueRef value);
JSObjectRef KRXJSRectObjectMake(JSContextRef js, double x, double y, double width, double height);
// A number property of the object; none when missing or not a number.
std::optional<double> KRXJSNumberProperty(JSContextRef js, JSObjectRef object, const char* name);
