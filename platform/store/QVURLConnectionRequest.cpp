#include "platform/store/QVURLConnectionRequest.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVStoreLoader.h"
#include "platform/store/QVURLRequestProperties.h"

QVURLConnectionRequest::QVURLConnectionRequest(pf::Ref<QVURLRequestProperties> properties)
    : _properties(std::move(properties)) {}

void QVURLConnectionRequest::startWithConnectionResponseBlock(ResponseBlock block) {
    if (!block) return;
    pf::Ref<QVURLRequestProperties> properties = _properties;
    pf::DispatchQueue::global()->async([properties, block = std::move(block)] {
        pf::Ref<pf::Error> error;
        pf::URLRequest request = properties ? QVURLRequestForProperties(*properties, &error) : pf::URLRequest();
        if (!request.url()) {
            if (!error) error = pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError, "No request.");
            block({}, nullptr, error);
            return;
        }
        QVStoreLoad(std::move(request), nullptr, pf::DispatchQueue::global(), block);
    });
}

void QVURLConnectionRequest::startWithPropertyListResponseBlock(std::function<void(pf::Value, pf::Ref<pf::Error>)> block) {
    startWithConnectionResponseBlock([block = std::move(block)](pf::Bytes data, pf::Ref<pf::HTTPURLResponse>, pf::Ref<pf::Error> error) {
        if (error) return block({}, error);
        pf::Value plist = pf::propertyListWithData(data);
        if (plist.isNull())
            return block({}, pf::Error::withDescription(JWErrorDomain, JWErrorCodeDataError, "The store's answer is not a property list."));
        block(plist, nullptr);
    });
}
