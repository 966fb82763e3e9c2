/*
 * Builds a basic animation from a script object. `type` and `keyPath` are checked first, and a bad
 * one ends the conversion with null and a script exception. After that nothing fails the call: a
 * property whose reader returns nothing is skipped, and its setter is not called. The key path
 * also decides how `fromValue`, `toValue` and `byValue` are read, through animationValue. A
 * function under `animationDidStop` is wrapped in a KRXJSAnimationDelegate, which tells the script
 * when the animation stops.
 */
#include "channels/script/KRXJSAnimationFromDictionary.h"

#include "channels/script/KRXJSAnimationDelegate.h"
#include "channels/script/KRXJSView.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"

#include <array>
#include <optional>

namespace {

// Strict, without JavaScript's truthiness: 1 or "true" gives nullopt, so the caller leaves that
// setting alone.
std::optional<bool> booleanProperty(JSContextRef js, JSObjectRef object, const char* name) {
    JSValueRef value = KRXJSGetProperty(js, object, name, nullptr);
    if (!value || !JSValueIsBoolean(js, value)) return std::nullopt;
    return JSValueToBoolean(js, value);
}

// Strict as well: the number 5 gives nullopt and is not turned into "5".
std::optional<std::string> textProperty(JSContextRef js, JSObjectRef object, const char* name) {
    JSValueRef value = KRXJSGetProperty(js, object, name, nullptr);
    if (!value || !JSValueIsString(js, value)) return std::nullopt;
    return KRXYXStringFromJSValue(js, value);
}

// Needs all sixteen entries; a single unreadable one rejects the whole matrix, so a partly filled
// transform never gets out.
std::optional<pf::Transform3D> transformFromObject(JSContextRef js, JSValueRef value) {
    if (!value || !JSValueIsObject(js, value)) return std::nullopt;
    JSObjectRef object = JSValueToObject(js, value, nullptr);
    static const char* const kKeys[] = {"m11", "m12", "m13", "m14", "m21", "m22", "m23", "m24",
                                        "m31", "m32", "m33", "m34", "m41", "m42", "m43", "m44"};
    std::array<double, 16> numbers{};
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::optional<double> number = KRXJSNumberProperty(js, object, kKeys[i]);
        if (!number) return std::nullopt;
        // Going through float rounds to single precision even though the array holds doubles: 0.1
        // is stored as about 0.100000001.
        numbers[i] = float(*number);
    }
    pf::Transform3D m;
    // Must list the fields in the order of kKeys, since the two are paired by index alone: index
    // 12 is "m41" in both.
    double* fields[] = {&m.m11, &m.m12, &m.m13, &m.m14, &m.m21, &m.m22, &m.m23, &m.m24,
                        &m.m31, &m.m32, &m.m33, &m.m34, &m.m41, &m.m42, &m.m43, &m.m44};
    for (size_t i = 0; i < numbers.size(); ++i) *fields[i] = numbers[i];
    return m;
}

// The animated value for the key path, when the script value converts completely; only the four
// key paths below take values.
std::optional<pf::Value> animationValue(JSContextRef js, const std::string& keyPath, JSValueRef value) {
    // A property the script never set reads as undefined in JavaScript, so it counts as not given.
    if (!value || JSValueIsUndefined(js, value)) return std::nullopt;
    if (keyPath == "opacity") {
        if (!JSValueIsNumber(js, value)) return std::nullopt;
        // The number is passed on without clamping: 1.5 stays 1.5.
        return pf::Value(JSValueToNumber(js, value, nullptr));
    }
    if (keyPath == "bounds") {
        if (auto rect = KRXJSRectFromObject(js, value)) return pf::valueWithRect(*rect);
        return std::nullopt;
    }
    if (keyPath == "position") {
        if (auto point = KRXJSPointFromObject(js, value)) return pf::valueWithPoint(*point);
        return std::nullopt;
    }
    if (keyPath == "transform") {
        if (auto transform = transformFromObject(js, value)) return pf::valueWithTransform(*transform);
        return std::nullopt;
    }
    // With another key path, such as "cornerRadius", the animation is still built but gets no
    // from, to or by value.
    return std::nullopt;
}

}  // namespace

pf::Ref<pf::Animation> KRXJSAnimationFromDictionary(JSContextRef js, JSValueRef value, JSValueRef* exception) {
    // Returns null without setting `exception`, unlike the two checks below, so a caller cannot
    // detect every failure by the exception alone.
    if (!value || !JSValueIsObject(js, value)) return nullptr;
    JSObjectRef object = JSValueToObject(js, value, nullptr);

    std::optional<std::string> type = KRXJSGetYXString(js, object, "type");
    // An empty optional also compares unequal, so a type that could not be read fails here and is
    // shown as "(null)".
    if (type != std::optional<std::string>("BasicAnimation")) {
        if (exception) *exception = KRXJSExceptionFromFormatString(js, "Invalid animation type %@", type.value_or("(null)"));
        return nullptr;
    }
    std::optional<std::string> keyPath = textProperty(js, object, "keyPath");
    if (!keyPath) {
        // textProperty has already dropped the offending value, so it is read again, unchecked, to
        // show the script what it passed.
        JSValueRef found = KRXJSGetProperty(js, object, "keyPath", nullptr);
        pf::Value shown = KRXYXObjectFromJSValue(js, found, nullptr);
        if (exception) *exception = KRXJSExceptionFromFormatString(js, "Expected keyPath property to be a string but got %@", shown);
        return nullptr;
    }

    auto animation = PFBasicAnimation::animationWithKeyPath(*keyPath);
    if (auto n = KRXJSNumberProperty(js, object, "beginTime")) animation->setBeginTime(*n);
    if (auto n = KRXJSNumberProperty(js, object, "duration")) animation->setDuration(*n);
    if (auto n = KRXJSNumberProperty(js, object, "speed")) animation->setSpeed(float(*n));
    if (auto n = KRXJSNumberProperty(js, object, "timeOffset")) animation->setTimeOffset(*n);
    if (auto n = KRXJSNumberProperty(js, object, "repeatCount")) animation->setRepeatCount(float(*n));
    if (auto n = KRXJSNumberProperty(js, object, "repeatDuration")) animation->setRepeatDuration(*n);
    if (auto b = booleanProperty(js, object, "autoreverses")) animation->setAutoreverses(*b);

    // Names are matched exactly: "Forwards" fits no branch and leaves the fill mode untouched,
    // without an error.
    if (auto mode = textProperty(js, object, "fillMode")) {
        if (*mode == "forwards") animation->setFillMode(pf::FillMode::Forwards);
        else if (*mode == "backwards") animation->setFillMode(pf::FillMode::Backwards);
        else if (*mode == "both") animation->setFillMode(pf::FillMode::Both);
        else if (*mode == "removed") animation->setFillMode(pf::FillMode::Removed);
    }
    // These names are capitalised, unlike the fill modes: "easeIn" is ignored, "EaseIn" is taken.
    if (auto name = textProperty(js, object, "timingFunction")) {
        if (*name == "Linear") animation->setTimingFunction(pf::TimingFunction::linear());
        else if (*name == "EaseIn") animation->setTimingFunction(pf::TimingFunction::easeIn());
        else if (*name == "EaseOut") animation->setTimingFunction(pf::TimingFunction::easeOut());
        else if (*name == "EaseInEaseOut") animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    }

    JSValueRef callback = KRXJSGetProperty(js, object, "animationDidStop", nullptr);
    if (callback && JSValueIsObject(js, callback)) {
        JSObjectRef function = JSValueToObject(js, callback, nullptr);
        pf::Ref<KRXJavaScriptContext> context = KRXJavaScriptContext::contextFromJSContext(js);
        // Plain objects and arrays get this far too, but only something callable becomes a
        // delegate. The delegate is made here while `js` is current, because its constructor
        // protects the function through it.
        if (function && JSObjectIsFunction(js, function) && context)
            animation->setDelegate(pf::make<KRXJSAnimationDelegate>(context, js, function));
    }

    if (auto b = booleanProperty(js, object, "removedOnCompletion")) animation->setRemovedOnCompletion(*b);
    if (auto b = booleanProperty(js, object, "additive")) animation->setAdditive(*b);
    if (auto b = booleanProperty(js, object, "cumulative")) animation->setCumulative(*b);

    // The three values are converted independently. For "opacity" with `fromValue` 0 and `toValue`
    // "1", the string is skipped and only the from value is set.
    if (auto v = animationValue(js, *keyPath, KRXJSGetProperty(js, object, "fromValue", nullptr))) animation->setFromValue(*v);
    if (auto v = animationValue(js, *keyPath, KRXJSGetProperty(js, object, "toValue", nullptr))) animation->setToValue(*v);
    if (auto v = animationValue(js, *keyPath, KRXJSGetProperty(js, object, "byValue", nullptr))) animation->setByValue(*v);
    return animation;
}
