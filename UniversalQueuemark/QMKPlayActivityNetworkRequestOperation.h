#pragma once

#include "UniversalQueuemark/QMKNetworkRequestOperation.h"

class QMUMessageWireEnvelope;

// Posts one play-activity report, an envelope's bytes, on the route "activityPlay" with the
// content type "application/x-protobuf". The reply body is not decoded.
class QMKPlayActivityNetworkRequestOperation final : public QMKNetworkRequestOperation {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* kRouteKey = "activityPlay";

    // Throws std::invalid_argument for a null envelope.
    static pf::Ref<QMKPlayActivityNetworkRequestOperation> initWithMessageEnvelope(
        pf::Ref<QMUMessageWireEnvelope> envelope);
    // The base's route form does not make this operation: it always throws a QMKException named
    // "QMKPlayActivityNetworkRequestOperationInitException".
    [[noreturn]] static pf::Ref<QMKPlayActivityNetworkRequestOperation> initWithServerRouteKeyServerRouteReplacementsQueryParameters(
        const std::string& serverRouteKey, const pf::Value& serverRouteReplacements, const pf::Value& queryParameters);

    QMKPlayActivityNetworkRequestOperation(Key, pf::Ref<QMUMessageWireEnvelope> envelope);

    const pf::Ref<QMUMessageWireEnvelope>& messageEnvelope() const { return _envelope; }

    // The endpoint of the "activityPlay" route of the shared configuration; none without one.
    static pf::URL playActivityURL();

protected:
    pf::Ref<QVMutableURLRequestProperties> _requestPropertiesWithServerRouteKey(
        const std::string& key, const pf::Value& queryParameters, const pf::Value& additionalHeaderFields) const override;

private:
    ~QMKPlayActivityNetworkRequestOperation() override;

    const pf::Ref<QMUMessageWireEnvelope> _envelope;
};
