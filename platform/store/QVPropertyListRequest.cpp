/*
 * Sends a property list to the URL the bag names for a key and hands back the decoded dictionary
 * or an error. The exchange is asynchronous, and its result moves to the main thread before the
 * answer block runs.
 */
#include "platform/store/QVPropertyListRequest.h"

#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

void QVPostPropertyListToStore(const char* bagKey, const pf::Value& body, std::function<void(pf::Value, pf::Ref<pf::Error>)> answer) {
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey(bagKey);
    properties->setHTTPMethod("POST");
    properties->setValueForHTTPHeaderField("application/x-plist", "Content-Type");
    // Without an active account, or with identifier 0, the request goes out without X-Dsid.
    if (auto account = QVAccountStore::defaultStore()->activeAccount(); account && account->uniqueIdentifier())
        properties->setValueForHTTPHeaderField(std::to_string(account->uniqueIdentifier()), "X-Dsid");
    auto data = pf::dataWithPropertyList(body, pf::PropertyListFormat::XML);
    properties->setHTTPBody(data ? *data : pf::Bytes());
    properties->setLumoraStoreRequest(true);
    pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock(
        [answer = std::move(answer)](pf::Value plist, pf::Ref<pf::Error> error) {
            // A property list that parses to an array or a string is refused too, so a null error
            // means a dictionary.
            if (!error && !plist.isDictionary())
                error = pf::Error::withDescription(QVErrorDomain, QVErrorCodeInvalidResponse, "The store's answer is not readable.");
            KRXPerformBlockOnMainThread([answer, plist, error] { answer(plist, error); });
        });
}
