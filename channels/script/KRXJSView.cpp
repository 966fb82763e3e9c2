/*
 * Lets scripts build and change native controls through the View, ImageView and TextView classes.
 * A setter or function checks and converts the script's value during the evaluation, then
 * queueChange puts off the change to the control until the evaluation is over. Each script object
 * holds a KRXJSView as private data, and that view makes its GXControl on first use.
 * makeConstructor registers the three classes with the context, and the later lookups from script
 * object to native view depend on that.
 */
#include "channels/script/KRXJSView.h"

#include "channels/script/KRXJSAnimationFromDictionary.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSImageView.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSTextView.h"
#include "channels/script/KRXJSViewImpl.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "merchants/KRXMerchant.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>
#include <vector>

namespace {

// These names serve both as the engine's class names and as the keys under which makeConstructor
// registers the classes, so the two uses must stay in step.
constexpr const char* kViewClass = "View";
constexpr const char* kImageViewClass = "ImageView";
constexpr const char* kTextViewClass = "TextView";

// Overwrites an exception already stored: when two checks fail in a row, the script sees the later
// one.
void raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
}

// The native view behind `this`, or null.
pf::Ref<KRXJSView> viewOf(JSContextRef js, JSObjectRef object) {
    // The lookup uses the View class for image and text views as well, as both have it as their
    // parent class.
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    return pf::Ref<KRXJSView>(KRXJSObjectGetPrivate<KRXJSView>(js, object, context->classForName(kViewClass)));
}

// Queues a change of the view's control for after the running evaluation.
void queueChange(JSContextRef js, const pf::Ref<KRXJSView>& view, std::function<void(GXControl&)> change) {
    // A null view is accepted and the change dropped, so callers can pass the result of viewOf
    // straight in. The block keeps the view alive until it runs, and control() is called only
    // there, so queueing a change does not create the control.
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context || !view) return;
    context->addPostEvaluateBlock([view, change = std::move(change)] {
        if (GXControl* control = view->control()) change(*control);
    });
}

// None means that the value is not a colour. That is kept apart from a null colour, which
// setBackgroundColor uses for clearing.
std::optional<pf::Ref<PFColor>> colorFromValue(JSContextRef js, JSValueRef value) {
    if (!value || !JSValueIsObject(js, value)) return std::nullopt;
    JSObjectRef object = JSValueToObject(js, value, nullptr);
    auto red = KRXJSNumberProperty(js, object, "red");
    auto green = KRXJSNumberProperty(js, object, "green");
    auto blue = KRXJSNumberProperty(js, object, "blue");
    // Three components are required and alpha is optional: red 1, green 0, blue 0 gives (1, 0, 0,
    // 1), which is opaque. A component given as text, such as "1", counts as missing.
    if (!red || !green || !blue) return std::nullopt;
    double alpha = KRXJSNumberProperty(js, object, "alpha").value_or(1);
    return GXCreateColorRGBA(float(*red), float(*green), float(*blue), float(alpha));
}

// One of the names, as its index; none for text that is not one, with the exception raised.
std::optional<int> choice(JSContextRef js, JSObjectRef object, const char* key, const std::vector<std::string>& names,
                          const char* notText, const char* notOne, JSValueRef* exception) {
    // The result is the position in the list and goes on to GXTextAttributesForFontStyle as a
    // number, so the order of the names must not change. With normal, light, heavy, the text
    // "heavy" gives 2.
    JSValueRef value = KRXJSGetProperty(js, object, key, nullptr);
    // A property left out is no error and means the first name.
    if (!value || JSValueIsUndefined(js, value)) return 0;
    if (!JSValueIsString(js, value)) {
        raise(exception, KRXJSExceptionFromString(js, notText));
        return std::nullopt;
    }
    std::string text = KRXYXStringFromJSValue(js, value).value_or("");
    // The comparison is exact, so "Light" does not match "light" and raises.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return int(i);
    raise(exception, KRXJSExceptionFromFormatString(js, notOne, text));
    return std::nullopt;
}

// The text-attribute dictionary of a script's font attributes. A bad weight, alignment or break
// mode raises its exception and falls back to the first choice; a bad size or colour gives none.
std::optional<pf::Value> fontAttributesFromValue(JSContextRef js, JSValueRef value, JSValueRef* exception) {
    // Also catches a dictionary without "attributes", whose value arrives here as undefined.
    if (!value || !JSValueIsObject(js, value)) {
        raise(exception, KRXJSExceptionFromString(js, "Font attributes is not an Object."));
        return std::nullopt;
    }
    JSObjectRef object = JSValueToObject(js, value, nullptr);
    std::optional<double> pointSize = KRXJSNumberProperty(js, object, "pointSize");
    // A missing size, or one that is not a number, ends here without an exception, so the script
    // is not told.
    if (!pointSize) return std::nullopt;
    JSValueRef colorValue = KRXJSGetProperty(js, object, "color", nullptr);
    if (!colorValue || !JSValueIsObject(js, colorValue)) {
        // Unlike raise, this keeps an exception that is already there.
        if (exception && !*exception)
            *exception = KRXJSExceptionFromString(js, "Required font attribute 'color' is not an object.");
        return std::nullopt;
    }
    std::optional<pf::Ref<PFColor>> color = colorFromValue(js, colorValue);
    if (!color) return std::nullopt;
    // The three choices do not stop the conversion. With weight "bold" the exception is set,
    // value_or(0) turns the weight into normal, and the attributes are still returned. If the
    // alignment is bad too, its exception replaces the one for the weight.
    int weight = choice(js, object, "weight", {"normal", "light", "heavy"}, "Font weight isn't a string",
                        "Invalid font weight %@. Expected normal, light, or heavy.", exception)
                     .value_or(0);
    int alignment = choice(js, object, "alignment", {"left", "right", "center", "justify"},
                           "Attribute alignment isn't a string",
                           "Invalid attribute alignment %@. Expected left, right, center, or justify.", exception)
                        .value_or(0);
    int breakMode = choice(js, object, "breakMode", {"clip", "word-wrap", "truncate-head", "truncate-tail", "truncate-middle"},
                           "Attribute breakMode isn't a string",
                           "Invalid attribute break mode %@. Expected clip, word-wrap, truncate-head, truncate-tail, or truncate-middle.",
                           exception)
                        .value_or(0);
    return GXTextAttributesForFontStyle(float(*pointSize), weight, color->get(), alignment, breakMode);
}

// File pictures only from the channel's installed resources or the shell's own bundle: a page
// must not show the box's other files.
bool isAllowedImageURL(const pf::URL& url, const KRXJSContext& context) {
    // Web pictures pass whatever their host; the folder check below is for file addresses only,
    // and any other scheme is refused.
    const std::string scheme = url.scheme();
    if (scheme == "http" || scheme == "https") return true;
    if (!url.isFileURL()) return false;
    std::vector<std::string> roots;
    if (pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle()) roots.push_back(bundle->bundlePath());
    pf::Ref<KRXInstallableResourceManager> resources = KRXInstallableResourceManager::sharedInstance();
    // A context without a merchant, or a merchant without an identifier, leaves the shell's bundle
    // as the only root.
    std::optional<std::string> merchant = context.merchant() ? context.merchant()->identifier() : std::nullopt;
    if (resources && merchant) {
        for (const std::string& path : resources->resourcePathsForMerchant(*merchant)) roots.push_back(path);
    }
    // An empty root names no folder, so it is skipped before the path test.
    for (const std::string& root : roots)
        if (!root.empty() && !pf::resolvedPathInsideFolder(url.path(), root).empty()) return true;
    return false;
}

// Setters. Answering false lets the engine keep the value as an ordinary property as well.

bool setFrame(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    // All four numbers are needed: a value with x, y and width but no height gives no frame, and
    // the control keeps its old one without an exception.
    std::optional<pf::Rect> frame = KRXJSRectFromObject(js, value);
    if (frame) queueChange(js, viewOf(js, object), [frame = *frame](GXControl& control) { control.setFrame(frame); });
    return false;
}

bool setBackgroundColor(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    pf::Ref<PFColor> color;
    // Null clears the colour, as a null reference is queued. Anything else that is not a colour,
    // undefined included, leaves the control as it is.
    if (!JSValueIsNull(js, value)) {
        std::optional<pf::Ref<PFColor>> converted = colorFromValue(js, value);
        if (!converted) return false;
        color = *converted;
    }
    queueChange(js, viewOf(js, object), [color](GXControl& control) { control.setBackgroundColor(color); });
    return false;
}

bool setSubviews(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef* exception) {
    pf::Ref<KRXJSView> view = viewOf(js, object);
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!view || !context || !JSValueIsObject(js, value)) return false;
    JSClassRef viewClass = context->classForName(kViewClass);
    std::vector<pf::Ref<KRXJSView>> children;
    // The items are checked in order and the first one that is not a View stops the walk: for a
    // view followed by the number 5 the message names index 1.
    bool valid = KRXJSEnumerateArrayValues(
        js, JSValueToObject(js, value, nullptr),
        [&](JSValueRef item, size_t index) {
            auto* child = KRXJSObjectGetPrivate<KRXJSView>(js, item, viewClass);
            if (!child) {
                raise(exception, KRXJSExceptionFromFormatString(js, "Invalid subviews array. Item at index %lu is not a View.",
                                                                (unsigned long)index));
                return false;
            }
            children.emplace_back(child);
            return true;
        },
        exception);
    // Nothing is queued unless the whole array was good, so a bad item leaves the control's former
    // children in place.
    if (!valid || (exception && *exception)) return false;
    // The list replaces the children as a whole. The captured references keep the child views
    // alive until the block runs, even if the script has let go of them.
    queueChange(js, view, [children](GXControl& control) {
        std::vector<pf::Ref<GXControl>> controls;
        for (const auto& child : children)
            if (GXControl* childControl = child->control()) controls.emplace_back(childControl);
        control.setControls(controls);
    });
    return false;
}

bool setOpacity(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    // The engine's usual number conversion applies: the text "0.5" gives 0.5 and null gives 0,
    // which is fully transparent. Undefined gives NaN and is ignored. The value is not clamped
    // here.
    double opacity = JSValueToNumber(js, value, nullptr);
    if (!std::isnan(opacity))
        queueChange(js, viewOf(js, object), [alpha = float(opacity)](GXControl& control) { control.setAlpha(alpha); });
    return false;
}

bool setAccessibilityLabel(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    // A value that cannot be turned into text sets an empty label instead of keeping the old one.
    std::string label = KRXYXStringFromJSValue(js, value).value_or("");
    queueChange(js, viewOf(js, object), [label](GXControl& control) { control.setAccessibilityLabel(label); });
    // True reports the set as handled, so unlike the other setters the engine stores no ordinary
    // property for it.
    return true;
}

bool setAttributedString(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef* exception) {
    if (!JSValueIsObject(js, value)) {
        raise(exception, KRXJSExceptionFromString(js, "Attributed string must be an object."));
        return false;
    }
    JSObjectRef dictionary = JSValueToObject(js, value, nullptr);
    // "string" is checked before the attributes, so its exception is the one reported when both
    // are wrong.
    JSValueRef string = KRXJSGetProperty(js, dictionary, "string", nullptr);
    if (!string || !JSValueIsString(js, string)) {
        raise(exception, KRXJSExceptionFromString(js, "Attributed string 'string' property is not a string."));
        return false;
    }
    std::optional<pf::Value> attributes =
        fontAttributesFromValue(js, KRXJSGetProperty(js, dictionary, "attributes", nullptr), exception);
    // Only missing attributes stop the change. A bad weight, alignment or break mode has raised by
    // now, yet the text is still queued with the fallback.
    if (!attributes) return false;
    std::string text = KRXYXStringFromJSValue(js, string).value_or("");
    // Text and attributes are captured by value because the script's dictionary is not to be read
    // after the evaluation. A control that is not a GXTextControl ignores the change.
    queueChange(js, viewOf(js, object), [text, attributes = *attributes](GXControl& control) {
        if (auto* textControl = dynamic_cast<GXTextControl*>(&control)) textControl->setTextWithAttributes(text, attributes);
    });
    return false;
}

// Functions.

JSValueRef addAnimation(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    if (count != 2) {
        raise(exception, KRXJSExceptionFromFormatString(js, "addAnimation expected 2 arguments (animation, key) but got %zd",
                                                        (ssize_t)count));
        return JSValueMakeUndefined(js);
    }
    // The count was checked first, so arguments[1] exists here. The key must be a real string: the
    // number 1 is refused, not turned into "1".
    if (!JSValueIsString(js, arguments[1])) {
        raise(exception, KRXJSExceptionFromString(js, "addAnimation expected 2nd parameter (the key) to be a string"));
        return JSValueMakeUndefined(js);
    }
    std::string key = KRXYXStringFromJSValue(js, arguments[1]).value_or("");
    // Converted now, while the script's object can be read and the exception slot still reaches
    // the script; the queued block gets only the finished animation.
    pf::Ref<pf::Animation> animation = KRXJSAnimationFromDictionary(js, arguments[0], exception);
    if (!animation) return JSValueMakeUndefined(js);
    queueChange(js, viewOf(js, self), [animation, key](GXControl& control) { control.addAnimationForKey(animation, key); });
    return JSValueMakeUndefined(js);
}

JSValueRef removeAnimation(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                           JSValueRef* exception) {
    if (count != 1) {
        raise(exception, KRXJSExceptionFromFormatString(js, "removeAnimation expected 1 arguments (key) but got %zd",
                                                        (ssize_t)count));
        return JSValueMakeUndefined(js);
    }
    // Takes the same strict string as addAnimation, so that a key used to add can also be used to
    // remove.
    if (!JSValueIsString(js, arguments[0])) {
        raise(exception, KRXJSExceptionFromString(js, "removeAnimation expected 1st parameter (the key) to be a string"));
        return JSValueMakeUndefined(js);
    }
    std::string key = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    queueChange(js, viewOf(js, self), [key](GXControl& control) { control.removeAnimationForKey(key); });
    return JSValueMakeUndefined(js);
}

// Arguments are ignored, so unlike its two neighbours this function does not raise over their
// number.
JSValueRef removeAllAnimations(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    queueChange(js, viewOf(js, self), [](GXControl& control) { control.removeAllAnimations(); });
    return JSValueMakeUndefined(js);
}

JSValueRef loadImageAtURL(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                          JSValueRef* exception) {
    // Checked before the argument count, so calling the function on a foreign object reports the
    // wrong object first.
    pf::Ref<KRXJSView> view = KRXJSView::viewFromValueInContextException(self, js, exception);
    if (!view) return JSValueMakeUndefined(js);
    if (count != 1) {
        raise(exception, KRXJSExceptionFromFormatString(js, "Expected 1 argument for loadImageAtURL but got %zu", count));
        return JSValueMakeUndefined(js);
    }
    // The conversion's own exception is not asked for; a failure shows up as a value that is not a
    // string, and the message below names its type.
    pf::Value converted = KRXYXObjectFromJSValue(js, arguments[0], nullptr);
    if (!converted.isString()) {
        raise(exception, KRXJSExceptionFromFormatString(js, "Expected string URL for loadImageAtURL but got %@",
                                                        converted.typeName()));
        return JSValueMakeUndefined(js);
    }
    pf::URL url = pf::URL::URLWithString(converted.stringValue());
    if (!url) {
        raise(exception, KRXJSExceptionFromFormatString(js, "Could not parse URL in loadImageAtURL for %@", converted.stringValue()));
        return JSValueMakeUndefined(js);
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // A picture outside the allowed places is dropped without an exception, whereas malformed
    // arguments above do raise.
    if (!context || !isAllowedImageURL(url, *context)) return JSValueMakeUndefined(js);
    queueChange(js, view, [url](GXControl& control) {
        auto* image = dynamic_cast<GXAsyncImageControl*>(&control);
        // Controls of another kind are left alone.
        if (!image) return;
        image->setImageProxy(GXURLImageProxy::proxyWithURL(url));
        // The proxy has to be set first, as it is what the load works from. An inactive control
        // only gets the proxy, and no load is started here.
        if (image->active()) image->loadImage();
    });
    return JSValueMakeUndefined(js);
}

JSClassRef viewClass() {
    static JSClassRef jsClass = [] {
        // The getters are null: the engine answers reads from the ordinary property that it keeps
        // when a setter returns false.
        static const JSStaticValue values[] = {
            {"frame", nullptr, setFrame, kJSPropertyAttributeDontDelete},
            {"backgroundColor", nullptr, setBackgroundColor, kJSPropertyAttributeDontDelete},
            {"subviews", nullptr, setSubviews, kJSPropertyAttributeDontDelete},
            {"opacity", nullptr, setOpacity, kJSPropertyAttributeDontDelete},
            {"accessibilityLabel", nullptr, setAccessibilityLabel, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"addAnimation", addAnimation, kJSPropertyAttributeDontDelete},
            {"removeAnimation", removeAnimation, kJSPropertyAttributeDontDelete},
            {"removeAllAnimations", removeAllAnimations, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kViewClass;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        // Set on this class alone, so it also serves objects of the image and text classes.
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

// Subclasses inherit the finalizer: giving them one too would let the view go twice.
JSClassRef imageViewClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"loadImageAtURL", loadImageAtURL, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kImageViewClass;
        // Calling viewClass() creates the parent first if need be. Its setters and animation
        // functions then work on image views without being listed again.
        definition.parentClass = viewClass();
        definition.staticFunctions = functions;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

JSClassRef textViewClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticValue values[] = {
            {"attributedString", nullptr, setAttributedString, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kTextViewClass;
        // As with image views, the members and the finaliser come from the parent; only
        // attributedString is added.
        definition.parentClass = viewClass();
        definition.staticValues = values;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

// The script's constructor arguments are ignored: a new view starts plain and is set up through
// its properties.
JSObjectRef constructView(JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return KRXJSObjectMake(js, viewClass(), pf::make<KRXJSView>());
}
// The engine class and the native class must match, because loadImageAtURL on the script side
// needs an image control on the native side.
JSObjectRef constructImageView(JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return KRXJSObjectMake(js, imageViewClass(), pf::make<KRXJSImageView>());
}
JSObjectRef constructTextView(JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return KRXJSObjectMake(js, textViewClass(), pf::make<KRXJSTextView>());
}

}  // namespace

KRXJSView::~KRXJSView() {
    // The script object goes on the context's thread; controls live on the main thread.
    if (_control) pf::DispatchQueue::main()->async([control = std::move(_control)] {});
}

// Called by control() when the view has no control yet.
pf::Ref<GXControl> KRXJSView::makeControl() { return pf::make<KRXJSViewImpl>(); }

GXControl* KRXJSView::control() {
    // Made on first use, so a view that the script creates but never changes or shows need not
    // have a control. Later calls return the same one, and the pointer is good only as long as the
    // view keeps it.
    if (!_control) _control = makeControl();
    return _control.get();
}

// The variant of viewOf for callers that must report a wrong object: it raises as well as
// returning null, and it takes any value, not just an object.
pf::Ref<KRXJSView> KRXJSView::viewFromValueInContextException(JSValueRef value, JSContextRef js, JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    KRXJSView* view = context ? KRXJSObjectGetPrivate<KRXJSView>(js, value, context->classForName(kViewClass)) : nullptr;
    if (!view) raise(exception, KRXJSExceptionFromString(js, "Object is not a View."));
    return pf::Ref<KRXJSView>(view);
}

JSObjectRef KRXJSView::constructObjectWithClassNameWithKRXJSViewInContext(const std::string& className,
                                                                          pf::Ref<KRXJSView> view, JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(className) : nullptr;
    // Null for an unknown class name or a missing view. The name is not compared with the view's
    // native type, so the caller has to pair them: "ImageView" with a KRXJSImageView.
    if (!jsClass || !view) return nullptr;
    return KRXJSObjectMake(js, jsClass, std::move(view));
}

JSObjectRef KRXJSView::makeConstructor(JSContextRef js, const std::string& className) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    // All three are registered whichever one is asked for: viewOf looks up "View" even when the
    // script only ever constructs an ImageView. Repeating this for each constructor registers the
    // same static classes again.
    context->setClassForName(viewClass(), kViewClass);
    context->setClassForName(imageViewClass(), kImageViewClass);
    context->setClassForName(textViewClass(), kTextViewClass);
    if (className == kViewClass) return JSObjectMakeConstructor(js, viewClass(), constructView);
    if (className == kImageViewClass) return JSObjectMakeConstructor(js, imageViewClass(), constructImageView);
    if (className == kTextViewClass) return JSObjectMakeConstructor(js, textViewClass(), constructTextView);
    // A name outside the three gives no constructor, though the classes are registered by then.
    return nullptr;
}

std::optional<double> KRXJSNumberProperty(JSContextRef js, JSObjectRef object, const char* name) {
    JSValueRef value = KRXJSGetProperty(js, object, name, nullptr);
    // No conversion is made, so text and null count as missing. NaN is a number to the engine and
    // comes through.
    if (!value || !JSValueIsNumber(js, value)) return std::nullopt;
    return JSValueToNumber(js, value, nullptr);
}

std::optional<pf::Rect> KRXJSRectFromObject(JSContextRef js, JSValueRef value) {
    if (!value || !JSValueIsObject(js, value)) return std::nullopt;
    JSObjectRef object = JSValueToObject(js, value, nullptr);
    auto x = KRXJSNumberProperty(js, object, "x");
    auto y = KRXJSNumberProperty(js, object, "y");
    auto width = KRXJSNumberProperty(js, object, "width");
    auto height = KRXJSNumberProperty(js, object, "height");
    // Zero is a present value, so a rectangle at 0, 0 is fine; only an absent or non-numeric
    // member fails.
    if (!x || !y || !width || !height) return std::nullopt;
    return pf::Rect(float(*x), float(*y), float(*width), float(*height));
}

// Follows the same rule as the rectangle: both members or none. Further members such as width are
// ignored, so a rectangle object also works as a point.
std::optional<pf::Point> KRXJSPointFromObject(JSContextRef js, JSValueRef value) {
    if (!value || !JSValueIsObject(js, value)) return std::nullopt;
    JSObjectRef object = JSValueToObject(js, value, nullptr);
    auto x = KRXJSNumberProperty(js, object, "x");
    auto y = KRXJSNumberProperty(js, object, "y");
    if (!x || !y) return std::nullopt;
    return pf::Point{float(*x), float(*y)};
}

// Makes a plain object with the member names that KRXJSRectFromObject reads, so a script can hand
// it back as a frame. The script sees doubles; the way back narrows them to float.
JSObjectRef KRXJSRectObjectMake(JSContextRef js, double x, double y, double width, double height) {
    JSObjectRef object = JSObjectMake(js, nullptr, nullptr);
    KRXJSSetDouble(js, object, "x", x, nullptr);
    KRXJSSetDouble(js, object, "y", y, nullptr);
    KRXJSSetDouble(js, object, "width", width, nullptr);
    KRXJSSetDouble(js, object, "height", height, nullptr);
    return object;
}
