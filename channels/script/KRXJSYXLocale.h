#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>

// A locale as scripts see it (an `YXLocale` object): its identifier, its value for one of the
// nineteen locale keys (strings and numbers only) and display names, all from ICU's locale data.
// The script object owns the native one.
class KRXJSYXLocale final : public pf::Object, public KRXJSObject {
public:
    // Inside the context: a locale object for the identifier ("en_US"); null without an
    // identifier or outside a script context.
    static pf::Ref<KRXJSYXLocale> initWithLocaleContext(const std::string& localeIdentifier, JSContextRef js);
    // The native wrapper of an `YXLocale` object, else null.
    static pf::Ref<KRXJSYXLocale> localeFromJSValueContext(JSValueRef value, JSContextRef js);
    // Inside the context: defines the class (scripts get no constructor).
    static void addClassDefinitionInContext(JSContextRef js);

    const std::string& localeIdentifier() const { return _locale; }
    // The locale's value for a key: a string or a number; none, with the kind of what the key
    // holds in `kind`, when it holds something else or nothing.
    std::optional<std::string> stringForKey(const std::string& key, std::string* kind) const;
    std::optional<double> numberForKey(const std::string& key) const;
    std::optional<std::string> displayNameForKeyValue(const std::string& key, const std::string& value) const;

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    explicit KRXJSYXLocale(std::string locale) : _locale(std::move(locale)) {}

private:
    ~KRXJSYXLocale() override = default;

    JSObjectRef _jsObjectRef = nullptr;
    const std::string _locale;
};

// Inside the context: sets the nineteen locale key constants on `krx`, each holding its own name.
void KRXJSInstallLocaleKeys(JSContextRef js, JSObjectRef krx);
