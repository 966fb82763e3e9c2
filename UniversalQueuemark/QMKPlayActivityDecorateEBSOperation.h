#pragma once

#include "UniversalQueuemark/QMKPlayActivityScheduleOperation.h"

#include <string>

// Asks the watch-list service for the schedule around an item of a broadcast, by the channel and the item (route "activityDecorateLiveEbs", query "channelId" and
// "externalPlayableId").
class QMKPlayActivityDecorateEBSOperation final : public QMKPlayActivityScheduleOperation {
public:
    static constexpr const char* kRouteKey = "activityDecorateLiveEbs";

    QMKPlayActivityDecorateEBSOperation(std::string channelID, std::string externalContentID)
        : QMKPlayActivityScheduleOperation(kRouteKey, std::move(channelID), "externalPlayableId", externalContentID),
          _externalContentID(std::move(externalContentID)) {}
    static pf::Ref<QMKPlayActivityDecorateEBSOperation> initWithChannelIDExternalContentID(std::string channelID, std::string externalContentID) {
        return pf::make<QMKPlayActivityDecorateEBSOperation>(std::move(channelID), std::move(externalContentID));
    }

    const std::string& externalContentID() const { return _externalContentID; }
    pf::Value responseDictionary() const { return dataDictionary(); }

private:
    ~QMKPlayActivityDecorateEBSOperation() override = default;
    const std::string _externalContentID;
};
