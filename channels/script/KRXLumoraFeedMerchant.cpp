/*
 * Builds requests that carry the store's header fields and opts the user in before a channel
 * starts. The form with a timeout assembles the request itself, with headers computed from the
 * target address; the form with a completion hands the work to KRXMerchant. The start reads one
 * privacy setting, may ask the onboarding client, and then goes on to the inherited start whatever
 * the answer.
 */
#include "channels/script/KRXLumoraFeedMerchant.h"

#include "channels/script/QMKOnboardingInterface.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant_LMRS.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"

void KRXLumoraFeedMerchant::addChannelHeaders(QVMutableURLRequestProperties& properties) {
    properties.setValueForHTTPHeaderField("KRX", QVHTTPHeaderXZeltoClientIdentifier);
}

pf::URLRequest KRXLumoraFeedMerchant::generateRequestForURLHeadersMethodBodyTimeout(const std::string& url,
                                                                                    const pf::Value& headers,
                                                                                    const std::optional<std::string>& method,
                                                                                    const std::optional<pf::Bytes>& body,
                                                                                    double timeout) {
    const pf::URL target = pf::URL::URLWithString(url);
    // The wait is used exactly as passed; the default the header speaks of has to be put in before
    // this overload is reached.
    pf::URLRequest request(target, pf::URLRequestCachePolicy::UseProtocolCachePolicy, timeout);
    request.setHTTPMethod(method.value_or("GET"));
    // The fields are worked out from the parsed target as well as the caller's headers, so the
    // same headers can give another set for another host.
    request.setAllHTTPHeaderFields(KRXMerchant_LMRS::storeHeaderFieldsForURL(target, headers));
    // A body that is present but empty is still set; only an absent one leaves the request
    // without.
    if (body) request.setHTTPBody(*body);
    return request;
}

void KRXLumoraFeedMerchant::generateRequestForURLHeadersMethodBodyCompletion(const std::string& url,
                                                                            const pf::Value& headers,
                                                                            const std::optional<std::string>& method,
                                                                            const std::optional<pf::Bytes>& body,
                                                                            GeneratedRequestCompletion completion) {
    // Naming KRXMerchant skips any override in KRXFeedMerchant; an unqualified call would come
    // straight back here.
    KRXMerchant::generateRequestForURLHeadersMethodBodyCompletion(url, headers, method, body, std::move(completion));
}

void KRXLumoraFeedMerchant::startApplicationWithPreflightScriptCompletion(const std::optional<std::string>& preflight,
                                                                         StartCompletion completion) {
    pf::Ref<GXMerchantInfo> information = info();
    // The conditional yields a temporary value that this reference keeps alive to the end of the
    // method, so it doesn't depend on the dictionary lasting.
    const pf::Value& onboarding = information ? information->privacyDictionary()["qmk-onboarding"] : pf::Value();
    // A string counts only when it is exactly "true", "YES" or "1": "yes" and "TRUE" leave the
    // opt-in out. Any other kind of value goes through boolValue.
    const bool wanted = onboarding.isString() ? (onboarding.stringValue() == "true" || onboarding.stringValue() == "YES" ||
                                                 onboarding.stringValue() == "1")
                                              : onboarding.boolValue();
    if (wanted) {
        // The empty callback drops the answer: the start below doesn't wait for the opt-in, and a
        // refusal doesn't stop it.
        if (QMKOnboardingInterface* client = QMKOnboardingInterface::shared()) client->optInUserIfNeeded([](bool) {});
        else _KRXLog(6, "FEED_PARSER", "No watch-list client: the store channel starts without the opt-in");
    }
    KRXFeedMerchant::startApplicationWithPreflightScriptCompletion(preflight, std::move(completion));
}
