#include "UniversalQueuemark/QMKPlayActivityNetworkRequestOperation.h"

#include "UniversalQueuemark/QMKException.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKServerRoute.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "platform/store/QVURLRequestProperties.h"

#include <stdexcept>

pf::Ref<QMKPlayActivityNetworkRequestOperation> QMKPlayActivityNetworkRequestOperation::initWithMessageEnvelope(
    pf::Ref<QMUMessageWireEnvelope> envelope) {
    if (!envelope) throw std::invalid_argument("playMessageEnvelope must be non-nil");
    return pf::make<QMKPlayActivityNetworkRequestOperation>(Key(), std::move(envelope));
}

pf::Ref<QMKPlayActivityNetworkRequestOperation>
QMKPlayActivityNetworkRequestOperation::initWithServerRouteKeyServerRouteReplacementsQueryParameters(
    const std::string&, const pf::Value&, const pf::Value&) {
    throw QMKException("QMKPlayActivityNetworkRequestOperationInitException",
                       "Use initWithMessageEnvelope: to make a play-activity request");
}

QMKPlayActivityNetworkRequestOperation::QMKPlayActivityNetworkRequestOperation(Key, pf::Ref<QMUMessageWireEnvelope> envelope)
    : QMKNetworkRequestOperation(kRouteKey), _envelope(std::move(envelope)) {}

QMKPlayActivityNetworkRequestOperation::~QMKPlayActivityNetworkRequestOperation() = default;

pf::Ref<QVMutableURLRequestProperties> QMKPlayActivityNetworkRequestOperation::_requestPropertiesWithServerRouteKey(
    const std::string& key, const pf::Value& queryParameters, const pf::Value& additionalHeaderFields) const {
    auto properties = QMKNetworkRequestOperation::_requestPropertiesWithServerRouteKey(key, queryParameters,
                                                                                       additionalHeaderFields);
    if (!properties) return nullptr;
    // The envelope is the whole body, in place of any form the base made of the required pairs.
    properties->setValueForHTTPHeaderField("application/x-protobuf", "Content-Type");
    properties->setHTTPBody(_envelope->data());
    return properties;
}

pf::URL QMKPlayActivityNetworkRequestOperation::playActivityURL() {
    auto configuration = serverConfiguration();
    auto route = configuration ? configuration->serverRouteForKey(kRouteKey) : nullptr;
    auto text = route ? route->endpointURLString() : std::nullopt;
    return text ? pf::URL::URLWithString(*text) : pf::URL();
}
