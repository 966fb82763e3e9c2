#include "channels/script/KRXJSUQProduct.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSYXLocale.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/UQProduct.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// One currency formatter for the process, used only under its mutex; made again when a product
// of another price locale asks.
struct PriceFormatter {
    std::mutex lock;
    std::string locale;
    std::unique_ptr<icu::NumberFormat> format;
};

PriceFormatter& priceFormatter() {
    static auto* shared = new PriceFormatter();
    return *shared;
}

JSClassRef productClass();

UQProduct* productOf(JSContextRef js, JSObjectRef object) {
    auto* wrapper = KRXJSObjectGetPrivate<KRXJSUQProduct>(js, object, productClass());
    return wrapper ? wrapper->product().get() : nullptr;
}

template <const std::string& (UQProduct::*Getter)() const>
JSValueRef getText(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    UQProduct* product = productOf(js, self);
    return product ? KRXJSValueMakeString(js, (product->*Getter)()) : JSValueMakeUndefined(js);
}

// Scripts read a product's price locale as an `YXLocale` object, whose keys give the currency
// code, symbol and separators.
JSValueRef getPriceLocale(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    UQProduct* product = productOf(js, self);
    pf::Ref<KRXJSYXLocale> locale = product ? KRXJSYXLocale::initWithLocaleContext(product->priceLocale(), js) : nullptr;
    return locale && locale->jsObjectRef() ? JSValueRef(locale->jsObjectRef()) : JSValueMakeUndefined(js);
}

JSValueRef getLocalizedPrice(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    UQProduct* product = productOf(js, self);
    return product ? KRXJSValueMakeString(js, KRXJSUQProduct::localizedPriceOf(*product)) : JSValueMakeUndefined(js);
}

JSClassRef productClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly;
        static const JSStaticValue values[] = {
            {"localizedDescription", getText<&UQProduct::localizedDescription>, nullptr, kReadOnly},
            {"localizedTitle", getText<&UQProduct::localizedTitle>, nullptr, kReadOnly},
            {"price", getText<&UQProduct::price>, nullptr, kReadOnly},
            {"priceLocale", getPriceLocale, nullptr, kReadOnly},
            {"productIdentifier", getText<&UQProduct::productIdentifier>, nullptr, kReadOnly},
            {"localizedPrice", getLocalizedPrice, nullptr, kReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSUQProduct::kClassName;
        definition.staticValues = values;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSUQProduct::KRXJSUQProduct(pf::Ref<UQProduct> product) : _product(std::move(product)) {}
KRXJSUQProduct::~KRXJSUQProduct() = default;

void KRXJSUQProduct::addClassDefinitionInContext(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (context && productClass()) context->setClassForName(productClass(), kClassName);
}

pf::Ref<KRXJSUQProduct> KRXJSUQProduct::initWithProductContext(pf::Ref<UQProduct> product, JSContextRef js) {
    if (!product || !js) return nullptr;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(kClassName) : nullptr;
    if (!jsClass) return nullptr;
    auto wrapper = pf::make<KRXJSUQProduct>(std::move(product));
    wrapper->_jsObjectRef = KRXJSObjectMake(js, jsClass, wrapper);
    return wrapper->_jsObjectRef ? wrapper : nullptr;
}

KRXJSUQProduct* KRXJSUQProduct::productFromJSValue(JSValueRef value, JSContextRef js) {
    return KRXJSObjectGetPrivate<KRXJSUQProduct>(js, value, productClass());
}

std::string KRXJSUQProduct::localizedPriceOf(const UQProduct& product) {
    PriceFormatter& formatter = priceFormatter();
    std::lock_guard guard(formatter.lock);
    if (!formatter.format || formatter.locale != product.priceLocale()) {
        UErrorCode status = U_ZERO_ERROR;
        formatter.format.reset(icu::NumberFormat::createCurrencyInstance(icu::Locale(product.priceLocale().c_str()), status));
        formatter.locale = product.priceLocale();
        if (U_FAILURE(status)) formatter.format.reset();
    }
    if (!formatter.format) return product.price();
    icu::UnicodeString text;
    formatter.format->format(std::strtod(product.price().c_str(), nullptr), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}
