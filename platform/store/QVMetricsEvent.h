/*
 * Describes one metrics event as a fixed type plus a free-form dictionary body. The named setters
 * all go through setPropertyForBodyKey, each under its own key, so a second call replaces the
 * first value. dictionary() joins type and body for the controller to queue. The provider
 * interface stands apart: the controller asks it for values when it builds a location, which can
 * then be passed to setLocationWithEventLocations.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

inline constexpr const char* QVMetricsTargetTypeButton = "button";
inline constexpr const char* QVMetricsActionTypeDismiss = "dismiss";

// What a metrics location takes its fields from.
class QVMetricsEventFieldProvider {
public:
    virtual ~QVMetricsEventFieldProvider() = default;
    // A null answer leaves the field out of the location.
    virtual pf::Value valueForMetricsField(const std::string& field) = 0;
};

// One metrics event: its type ("page", "click", "impressions") and its body of fields.
class QVMetricsEvent final : public pf::Object {
public:
    explicit QVMetricsEvent(std::string eventType);

    const std::string& eventType() const { return _type; }
    // Keys are not checked; an "eventType" set here is replaced in dictionary().
    void setPropertyForBodyKey(pf::Value value, const std::string& key) { _body.setObjectForKey(std::move(value), key); }
    pf::Value propertyForBodyKey(const std::string& key) const { return _body[key]; }

    void setTargetType(const std::string& type) { setPropertyForBodyKey(type, "targetType"); }
    void setTargetIdentifier(const std::string& identifier) { setPropertyForBodyKey(identifier, "targetId"); }
    void setActionType(const std::string& type) { setPropertyForBodyKey(type, "actionType"); }
    void setActionDetails(const std::string& details) { setPropertyForBodyKey(details, "actionDetails"); }
    void setImpressionIdentifiers(const std::vector<pf::Value>& identifiers);
    // Innermost first.
    void setLocationWithEventLocations(const std::vector<pf::Value>& locations);
    void setCachedResponse(bool cached) { setPropertyForBodyKey(cached, "cachedResponse"); }
    void setSearchTerm(const std::string& term) { setPropertyForBodyKey(term, "searchTerm"); }
    void setRequestStartTime(double seconds) { setPropertyForBodyKey(seconds, "requestStartTime"); }
    void setResponseEndTime(double seconds) { setPropertyForBodyKey(seconds, "responseEndTime"); }

    // The body with "eventType", as it is sent.
    pf::Value dictionary() const;
    std::string debugDescription() const;

private:
    ~QVMetricsEvent() override = default;
    const std::string _type;
    // Starts as an empty dictionary, not null, so that an event without fields still has a body to
    // add its type to.
    pf::Value _body = pf::Value::dictionary();
};
