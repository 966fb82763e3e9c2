/*
 * Builds the body of a metrics event and the dictionary that is sent; the list setters replace the
 * whole list under their key.
 */
#include "platform/store/QVMetricsEvent.h"

#include "platform/base/Format.h"

QVMetricsEvent::QVMetricsEvent(std::string eventType) : _type(std::move(eventType)) {}

void QVMetricsEvent::setImpressionIdentifiers(const std::vector<pf::Value>& identifiers) {
    pf::Value list = pf::Value::array();
    for (const auto& identifier : identifiers) list.append(identifier);
    setPropertyForBodyKey(list, "impressions");
}

void QVMetricsEvent::setLocationWithEventLocations(const std::vector<pf::Value>& locations) {
    pf::Value list = pf::Value::array();
    for (const auto& location : locations) list.append(location);
    setPropertyForBodyKey(list, "location");
}

pf::Value QVMetricsEvent::dictionary() const {
    pf::Value body = _body;
    // Written last, so the event's own type wins over an "eventType" set in the body.
    body.setObjectForKey(_type, "eventType");
    return body;
}

std::string QVMetricsEvent::debugDescription() const { return pf::format("<QVMetricsEvent %@ %@>", _type, _body); }
