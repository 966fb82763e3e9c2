#pragma once

#include "UniversalQueuemark/QMKPlayActivityScheduleOperation.h"

#include <string>

// Asks the watch-list service for a live channel's schedule, by the channel and its live service (route "activityDecorateLive", query "channelId" and
// "externalServiceId").
class QMKPlayActivityDecorateLiveOperation final : public QMKPlayActivityScheduleOperation {
public:
    static constexpr const char* kRouteKey = "activityDecorateLive";

    QMKPlayActivityDecorateLiveOperation(std::string channelID, std::string serviceID)
        : QMKPlayActivityScheduleOperation(kRouteKey, std::move(channelID), "externalServiceId", serviceID),
          _serviceID(std::move(serviceID)) {}
    static pf::Ref<QMKPlayActivityDecorateLiveOperation> initWithChannelIDServiceID(std::string channelID, std::string serviceID) {
        return pf::make<QMKPlayActivityDecorateLiveOperation>(std::move(channelID), std::move(serviceID));
    }

    const std::string& serviceID() const { return _serviceID; }
    pf::Value scheduleDictionary() const { return dataDictionary(); }

private:
    ~QMKPlayActivityDecorateLiveOperation() override = default;
    const std::string _serviceID;
};
