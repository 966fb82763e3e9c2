#include "channels/script/KRXJSRequestProperties.h"

#include "platform/base/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/QVURLRequestProperties.h"

namespace {

std::nullptr_t raise(JSContextRef js, JSValueRef* exception, const std::string& functionName, const char* what) {
    if (exception) *exception = KRXJSExceptionFromFormatString(js, "%@ %s", functionName, what);
    return nullptr;
}

}  // namespace

pf::Ref<QVURLRequestProperties> KRXJSParseKRXRequestPropertiesFromArguments(const std::string& functionName,
                                                                            JSContextRef js, size_t count,
                                                                            const JSValueRef arguments[],
                                                                            JSValueRef* exception) {
    if (count != 1) return raise(js, exception, functionName, "expected 1 URL string or request object argument");
    JSValueRef conversion = nullptr;
    pf::Value argument = KRXYXObjectFromJSValue(js, arguments[0], &conversion);
    if (conversion) {
        if (exception) *exception = conversion;
        return nullptr;
    }
    pf::Value description = argument.isString() ? pf::Value::dictionary({{"url", argument}}) : argument;
    if (!description.isDictionary() || !description["url"].isString())
        return raise(js, exception, functionName, "expected a URL string or an object with a url string");
    pf::URL url = pf::URL::URLWithString(description["url"].stringValue());
    if (!url || !url.isHTTPFamilyURL()) return raise(js, exception, functionName, "expected an http or https URL");
    auto request = pf::make<QVMutableURLRequestProperties>(url);
    const pf::Value& method = description["method"];
    if (!method.isNull()) {
        if (!method.isString() || method.stringValue().empty()) return raise(js, exception, functionName, "expected method to be a string");
        request->setHTTPMethod(pf::uppercase(method.stringValue()));
    }
    const pf::Value& headers = description["headers"];
    if (!headers.isNull()) {
        if (!headers.isDictionary()) return raise(js, exception, functionName, "expected headers to be an object");
        for (const auto& [field, value] : headers.dictionaryValue()) {
            if (!value.isString()) return raise(js, exception, functionName, "expected every header to be a string");
            request->setValueForHTTPHeaderField(value.stringValue(), field);
        }
    }
    const pf::Value& body = description["body"];
    if (!body.isNull()) {
        if (!body.isString()) return raise(js, exception, functionName, "expected body to be a string");
        const std::string& text = body.stringValue();
        request->setHTTPBody(pf::Bytes(text.begin(), text.end()));
    }
    return request;
}
