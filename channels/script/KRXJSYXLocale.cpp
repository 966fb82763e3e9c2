/*
 * Answers script questions about a locale by passing its identifier to ICU on demand; apart from
 * the script object's reference, the identifier is the state the lookups work from. A script calls
 * one of the two static functions, which checks the arguments, recovers the native locale from the
 * receiver's private data and turns the native answer into a script value. Native lookups report a
 * missing value as an empty optional, and the script functions decide whether that becomes an
 * exception or undefined. The single JavaScriptCore class ties this together: it is used to create
 * objects, to recognise them again and to register the class with a context.
 */
#include "channels/script/KRXJSYXLocale.h"

#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXJavaScriptValue.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

namespace {

constexpr const char* kClassName = "YXLocale";

// In the order they are set on krx.
const char* const kLocaleKeys[] = {
    "YXLocaleIdentifier", "YXLocaleLanguageCode", "YXLocaleCountryCode", "YXLocaleScriptCode", "YXLocaleVariantCode",
    "YXLocaleExemplarCharacterSet", "YXLocaleCalendar", "YXLocaleCollationIdentifier", "YXLocaleUsesMetricSystem",
    "YXLocaleMeasurementSystem", "YXLocaleDecimalSeparator", "YXLocaleGroupingSeparator", "YXLocaleCurrencySymbol",
    "YXLocaleCurrencyCode", "YXLocaleCollatorIdentifier", "YXLocaleQuotationBeginDelimiterKey",
    "YXLocaleQuotationEndDelimiterKey", "YXLocaleAlternateQuotationBeginDelimiterKey",
    "YXLocaleAlternateQuotationEndDelimiterKey",
};

// JavaScriptCore may pass a null exception pointer, so script functions go through here. Raising
// does not leave the caller, which still has to return a value.
void raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Takes an explicit length, so the ICU buffer need not be terminated.
std::string utf8(const UChar* text, int32_t length) { return utf8(icu::UnicodeString(text, length)); }

// ICU reports an absent locale part as an empty string; this turns it into "no value" so callers
// test one condition.
std::optional<std::string> nonEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// Opens the locale data for one lookup and closes it before checking the result, so the failure
// path does not leak it.
std::optional<std::string> delimiter(const icu::Locale& locale, ULocaleDataDelimiterType type) {
    UErrorCode status = U_ZERO_ERROR;
    ULocaleData* data = ulocdata_open(locale.getName(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    // A delimiter longer than 16 units makes ICU report an overflow, which ends as no value. One
    // of exactly 16 fits without a terminator, which is only a warning, so the text is read by
    // length.
    UChar buffer[16];
    int32_t length = ulocdata_getDelimiter(data, type, buffer, 16, &status);
    ulocdata_close(data);
    if (U_FAILURE(status)) return std::nullopt;
    return nonEmpty(utf8(buffer, length));
}

std::optional<std::string> decimalSymbol(const icu::Locale& locale, icu::DecimalFormatSymbols::ENumberFormatSymbol symbol) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) return std::nullopt;
    return nonEmpty(utf8(symbols.getSymbol(symbol)));
}

// The buffer holds three letters and a terminator: "en_US" fills it with "USD" and a zero. A first
// unit of zero means nothing was written, even if ICU reported success.
std::optional<std::string> currencyCode(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UChar code[4] = {};
    ucurr_forLocale(locale.getName(), code, 4, &status);
    if (U_FAILURE(status) || !code[0]) return std::nullopt;
    return utf8(code, 3);
}

// Only the SI answer counts as metric; the US and UK systems and a failed lookup all give false.
bool usesMetric(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UMeasurementSystem system = ulocdata_getMeasurementSystem(locale.getName(), &status);
    return U_SUCCESS(status) && system == UMS_SI;
}

JSClassRef localeClass();

// Tries the numeric lookup first, then the text lookup. A wrong argument count, an empty key or a
// key without a number or text raises an exception, whereas a receiver with no native locale
// quietly gives undefined.
JSValueRef objectForKey(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    if (count != 1) {
        raise(exception, KRXJSExceptionFromFormatString(js, "objectForKey: expected 1 Object argument but got %zu arguments.", count));
        return JSValueMakeUndefined(js);
    }
    std::string key = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    if (key.empty()) {
        raise(exception, KRXJSExceptionFromString(js, "objectForKey: nil or empty key"));
        return JSValueMakeUndefined(js);
    }
    pf::Ref<KRXJSYXLocale> locale = KRXJSYXLocale::localeFromJSValueContext(self, js);
    if (!locale) return JSValueMakeUndefined(js);
    // The test is for presence, not for the number itself: a non-metric locale yields a present 0,
    // which is returned to the script as 0.
    if (std::optional<double> number = locale->numberForKey(key)) return JSValueMakeNumber(js, *number);
    // Filled in by stringForKey when it has no text, and used only for the exception message.
    std::string kind = "(null)";
    if (std::optional<std::string> text = locale->stringForKey(key, &kind)) return KRXJSValueMakeString(js, *text);
    raise(exception, KRXJSExceptionFromFormatString(js, "objectForKey: Unsupported value type %@", kind));
    return JSValueMakeUndefined(js);
}

// Raises only for a wrong argument count or an empty key. A second argument that is not a string,
// an unsupported key or a name ICU cannot supply gives undefined.
JSValueRef displayNameForKeyValue(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                                  JSValueRef* exception) {
    if (count != 2) {
        raise(exception, KRXJSExceptionFromFormatString(js, "displayNameForKey_value: expected 2 Object arguments but got %zu arguments.", count));
        return JSValueMakeUndefined(js);
    }
    std::string key = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    if (key.empty()) {
        raise(exception, KRXJSExceptionFromString(js, "displayNameForKey_value: nil or empty key"));
        return JSValueMakeUndefined(js);
    }
    pf::Ref<KRXJSYXLocale> locale = KRXJSYXLocale::localeFromJSValueContext(self, js);
    pf::Value value = KRXYXObjectFromJSValue(js, arguments[1], nullptr);
    if (!locale || !value.isString()) return JSValueMakeUndefined(js);
    std::optional<std::string> name = locale->displayNameForKeyValue(key, value.stringValue());
    return name ? KRXJSValueMakeString(js, *name) : JSValueMakeUndefined(js);
}

JSValueRef localeIdentifier(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    pf::Ref<KRXJSYXLocale> locale = KRXJSYXLocale::localeFromJSValueContext(self, js);
    return locale ? KRXJSValueMakeString(js, locale->localeIdentifier()) : JSValueMakeUndefined(js);
}

JSClassRef localeClass() {
    // Built on first use and then shared by every context, since objects are recognised by this
    // same class. Both tables must end with a null row, which is how JavaScriptCore finds their
    // end.
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"objectForKey", objectForKey, kJSPropertyAttributeDontDelete},
            {"displayNameForKey_value", displayNameForKeyValue, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        static const JSStaticValue values[] = {
            {"localeIdentifier", localeIdentifier, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticFunctions = functions;
        definition.staticValues = values;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

// Gives null for an empty identifier, a null context or one with no KRXJSContext. The native
// object comes first because the script object takes it as private data.
pf::Ref<KRXJSYXLocale> KRXJSYXLocale::initWithLocaleContext(const std::string& localeIdentifier, JSContextRef js) {
    if (localeIdentifier.empty() || !js || !KRXJSContext::jsContextFromJSContext(js)) return nullptr;
    auto locale = pf::make<KRXJSYXLocale>(localeIdentifier);
    locale->_jsObjectRef = KRXJSObjectMake(js, localeClass(), locale);
    return locale;
}

pf::Ref<KRXJSYXLocale> KRXJSYXLocale::localeFromJSValueContext(JSValueRef value, JSContextRef js) {
    return pf::Ref<KRXJSYXLocale>(KRXJSObjectGetPrivate<KRXJSYXLocale>(js, value, localeClass()));
}

void KRXJSYXLocale::addClassDefinitionInContext(JSContextRef js) {
    if (pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js)) context->setClassForName(localeClass(), kClassName);
}

// Covers the one key with a numeric answer. stringForKey does not know that key, so a caller
// wanting either kind must ask here too.
std::optional<double> KRXJSYXLocale::numberForKey(const std::string& key) const {
    if (key == "YXLocaleUsesMetricSystem") return usesMetric(icu::Locale::createFromName(_locale.c_str())) ? 1 : 0;
    return std::nullopt;
}

// For "zh_Hant_TW" the language is "zh", the script "Hant" and the country "TW", while the variant
// is empty and so has no value. When nothing is returned and kind is given, kind receives a type
// name or "(null)"; on success it is left untouched.
std::optional<std::string> KRXJSYXLocale::stringForKey(const std::string& key, std::string* kind) const {
    const icu::Locale locale = icu::Locale::createFromName(_locale.c_str());
    auto text = [kind](std::optional<std::string> value) {
        if (!value && kind) *kind = "(null)";
        return value;
    };
    // Returned exactly as given at creation, not in the form ICU parsed.
    if (key == "YXLocaleIdentifier" || key == "YXLocaleCollatorIdentifier") return _locale;
    if (key == "YXLocaleLanguageCode") return text(nonEmpty(locale.getLanguage()));
    if (key == "YXLocaleCountryCode") return text(nonEmpty(locale.getCountry()));
    if (key == "YXLocaleScriptCode") return text(nonEmpty(locale.getScript()));
    if (key == "YXLocaleVariantCode") return text(nonEmpty(locale.getVariant()));
    if (key == "YXLocaleCollationIdentifier") {
        UErrorCode status = U_ZERO_ERROR;
        // Reads a keyword inside the identifier: "de_DE@collation=phonebook" gives "phonebook",
        // and an identifier without the keyword gives no value.
        std::string collation = locale.getKeywordValue<std::string>("collation", status);
        return text(U_SUCCESS(status) ? nonEmpty(collation) : std::nullopt);
    }
    if (key == "YXLocaleMeasurementSystem") return usesMetric(locale) ? "Metric" : "U.S.";
    if (key == "YXLocaleDecimalSeparator") return text(decimalSymbol(locale, icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    if (key == "YXLocaleGroupingSeparator") return text(decimalSymbol(locale, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    if (key == "YXLocaleCurrencySymbol") return text(decimalSymbol(locale, icu::DecimalFormatSymbols::kCurrencySymbol));
    if (key == "YXLocaleCurrencyCode") return text(currencyCode(locale));
    if (key == "YXLocaleQuotationBeginDelimiterKey") return text(delimiter(locale, ULOCDATA_QUOTATION_START));
    if (key == "YXLocaleQuotationEndDelimiterKey") return text(delimiter(locale, ULOCDATA_QUOTATION_END));
    if (key == "YXLocaleAlternateQuotationBeginDelimiterKey") return text(delimiter(locale, ULOCDATA_ALT_QUOTATION_START));
    if (key == "YXLocaleAlternateQuotationEndDelimiterKey") return text(delimiter(locale, ULOCDATA_ALT_QUOTATION_END));
    // The two keys whose values are objects of their own.
    if (kind) {
        if (key == "YXLocaleCalendar") *kind = "YXCalendar";
        else if (key == "YXLocaleExemplarCharacterSet") *kind = "YXCharacterSet";
        else *kind = "(null)";
    }
    return std::nullopt;
}

// This locale sets the language of the answer and value is the thing being named: in "fr_FR", the
// country code "DE" gives "Allemagne".
std::optional<std::string> KRXJSYXLocale::displayNameForKeyValue(const std::string& key, const std::string& value) const {
    const icu::Locale locale = icu::Locale::createFromName(_locale.c_str());
    icu::UnicodeString name;
    if (key == "YXLocaleIdentifier") {
        icu::Locale::createFromName(value.c_str()).getDisplayName(locale, name);
    } else if (key == "YXLocaleLanguageCode") {
        icu::Locale(value.c_str()).getDisplayLanguage(locale, name);
    } else if (key == "YXLocaleCountryCode") {
        // The country is the second constructor argument, so the language is left empty; as the
        // first argument "DE" would be read as a language.
        icu::Locale("", value.c_str()).getDisplayCountry(locale, name);
    } else if (key == "YXLocaleCurrencyCode") {
        // ICU expects a three-letter code here. The size counts UTF-8 bytes, so three non-ASCII
        // letters are turned away as well.
        if (value.size() != 3) return std::nullopt;
        icu::UnicodeString code = icu::UnicodeString::fromUTF8(value);
        UErrorCode status = U_ZERO_ERROR;
        UBool isChoice = false;
        int32_t length = 0;
        // The returned text belongs to ICU or may be the code passed in, so it is copied to UTF-8
        // while code is still alive.
        const UChar* text = ucurr_getName(code.getTerminatedBuffer(), _locale.c_str(), UCURR_LONG_NAME, &isChoice, &length, &status);
        if (U_FAILURE(status) || !text) return std::nullopt;
        return nonEmpty(utf8(text, length));
    } else {
        return std::nullopt;
    }
    return nonEmpty(utf8(name));
}

// Each property holds its own name as a string, so krx.YXLocaleCountryCode is
// "YXLocaleCountryCode", the very text the lookups compare against. A key added to the lookups
// needs an entry in the list to appear on krx.
void KRXJSInstallLocaleKeys(JSContextRef js, JSObjectRef krx) {
    if (!krx) return;
    for (const char* key : kLocaleKeys)
        KRXJSSetProperty(js, krx, key, KRXJSValueMakeString(js, key), kJSPropertyAttributeDontDelete | kJSPropertyAttributeReadOnly, nullptr);
}
