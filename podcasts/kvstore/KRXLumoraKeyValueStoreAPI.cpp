/*
 * Builds the get and put requests of the key-value service and delivers the answers. Items become
 * property-list dictionaries, sendRequest posts them with the store account's authentication, and
 * callHandler passes the "values" array of the reply to the caller's queue. Handlers see a null
 * value when the request could not be built or the reply has no such array, and an empty array
 * when there was nothing to ask.
 */
#include "podcasts/kvstore/KRXLumoraKeyValueStoreAPI.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXDocumentLoader.h"
#include "platform/services/KRXLumoraKeyValueStoreAPIUtils.h"
#include "platform/store/QVURLRequestProperties.h"

pf::Ref<KRXLumoraKeyValueStoreGetItem> KRXLumoraKeyValueStoreGetItem::getItemWithKeySinceVersion(
    const std::string& key, std::optional<std::string> sinceVersion) {
    return pf::make<KRXLumoraKeyValueStoreGetItem>(key, std::move(sinceVersion));
}

pf::Ref<KRXLumoraKeyValueStorePutItem> KRXLumoraKeyValueStorePutItem::putItemWithKeyValueBaseVersion(
    const std::string& key, pf::Bytes value, std::string baseVersion) {
    return pf::make<KRXLumoraKeyValueStorePutItem>(key, std::move(value), std::move(baseVersion));
}

namespace {

// Answers known at once also go through async, so a handler does not run inside the call that was
// given it. A null queue means the main queue, and an empty handler is dropped.
void callHandler(pf::Ref<pf::DispatchQueue> queue, KRXLumoraKeyValueStoreAPI::Handler handler, pf::Value values) {
    if (!handler) return;
    if (!queue) queue = pf::DispatchQueue::main();
    queue->async([handler = std::move(handler), values = std::move(values)] { handler(values); });
}

void sendRequest(const char* bagKey, pf::Value keys, const std::string& domain, pf::Ref<pf::DispatchQueue> queue,
                 KRXLumoraKeyValueStoreAPI::Handler handler) {
    pf::Value request = pf::Value::dictionary({{"domain", domain}, {"keys", std::move(keys)}});
    std::string contentType;
    auto body = KRXLumoraKeyValueStoreAPIUtils::dataFromPlistContentTypeError(request, &contentType, nullptr);
    // The body could not be encoded, so nothing is sent and the handler gets a null value.
    if (!body) {
        callHandler(std::move(queue), std::move(handler), {});
        return;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey(bagKey);
    properties->setHTTPMethod("POST");
    properties->setHTTPBody(std::move(*body));
    properties->setValueForHTTPHeaderField(contentType, "Content-Type");
    auto loader = KRXDocumentLoader::documentLoaderWithRequestProperties(properties);
    loader->setAuthenticationType(KRXDocumentLoader::kAuthenticationStoreAccount);
    loader->setPostprocessor(pf::make<KRXDocumentPlistDeserializationPostProcessor>());
    // The block is mutable because it moves the queue and handler out of its captures, which makes
    // it good for one completion only.
    loader->loadWithCompletionHandler(
        [queue = std::move(queue), handler = std::move(handler)](pf::Value document, pf::Ref<pf::Error>) mutable {
            // Stays null unless the reply is a dictionary with an array under "values". The
            // loader's error is not passed on, so a failed load and a malformed reply look alike
            // to the handler.
            pf::Value values;
            if (document.isDictionary() && document["values"].isArray()) values = document["values"];
            callHandler(std::move(queue), std::move(handler), std::move(values));
        });
}

}  // namespace

void KRXLumoraKeyValueStoreAPI::getAllRequestDomainQueueHandler(
    const std::vector<pf::Ref<KRXLumoraKeyValueStoreGetItem>>& items, const std::string& domain,
    pf::Ref<pf::DispatchQueue> queue, Handler handler) {
    // Demo mode answers like an empty request: an empty array, with no request sent.
    if (KRXDevice::isStoreDemoMode() || items.empty()) {
        callHandler(std::move(queue), std::move(handler), pf::Value::array());
        return;
    }
    pf::Value keys = pf::Value::array();
    for (const auto& item : items) {
        pf::Value entry = pf::Value::dictionary({{"key", item->key()}});
        // The field is left out when no version is known: key "a" at version "3" gives {key: a,
        // since-version: 3}, without a version just {key: a}.
        if (item->sinceVersion()) entry.setObjectForKey(*item->sinceVersion(), "since-version");
        keys.append(std::move(entry));
    }
    sendRequest("kvs-getall", std::move(keys), domain, std::move(queue), std::move(handler));
}

void KRXLumoraKeyValueStoreAPI::putAllRequestDomainQueueHandler(
    const std::vector<pf::Ref<KRXLumoraKeyValueStorePutItem>>& items, const std::string& domain,
    pf::Ref<pf::DispatchQueue> queue, Handler handler) {
    if (KRXDevice::isStoreDemoMode()) {
        // Nothing leaves the box in demo mode: every value counts as taken at its own version.
        pf::Value taken = pf::Value::array();
        // An item with base version "7" is answered as version "7", in the key and version form of
        // an entry, so the caller needs no separate path for demo mode.
        for (const auto& item : items)
            taken.append(pf::Value::dictionary({{"key", item->key()}, {"version", item->baseVersion()}}));
        callHandler(std::move(queue), std::move(handler), std::move(taken));
        return;
    }
    if (items.empty()) {
        callHandler(std::move(queue), std::move(handler), pf::Value::array());
        return;
    }
    pf::Value keys = pf::Value::array();
    // Unlike since-version in a get, base-version is sent for every item, even when it is an empty
    // string.
    for (const auto& item : items)
        keys.append(pf::Value::dictionary(
            {{"key", item->key()}, {"value", pf::Value(item->value())}, {"base-version", item->baseVersion()}}));
    sendRequest("kvs-putall", std::move(keys), domain, std::move(queue), std::move(handler));
}
