#pragma once

#include "UniversalQueuemark/QMKNetworkRequestOperation.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QMKPlayActivityMetadata;

// Asks the watch-list service what some played items are (route "activityPlayablesDecorate",
// query "ids"); after success `metadataByIdentifier` holds what it answered per identifier.
class QMKPlayActivityDecorateOperation final : public QMKNetworkRequestOperation {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* kRouteKey = "activityPlayablesDecorate";

    // "CHANNEL:ITEM" (the item percent-encoded for a query), then ":" and the length in
    // milliseconds when it is at least a second; none without both identifiers.
    static std::optional<std::string> identifierForPlayActivityIDChannelIDDuration(
        const std::optional<std::string>& playActivityID, const std::optional<std::string>& channelID,
        std::optional<double> duration);

    // Every identifier holds ":", else a QMKException named
    // "QMKPlayActivityDecorateOperationInitException" is thrown.
    static pf::Ref<QMKPlayActivityDecorateOperation> initWithIdentifiers(std::vector<std::string> identifiers);
    static pf::Ref<QMKPlayActivityDecorateOperation> initWithIdentifier(std::string identifier);

    QMKPlayActivityDecorateOperation(Key, std::vector<std::string> identifiers);

    const std::vector<std::string>& playActivityIdentifiers() const { return _identifiers; }
    std::map<std::string, pf::Ref<QMKPlayActivityMetadata>> metadataByIdentifier() const;

protected:
    const QMKResponseProcessor* responseProcessor() const override;
    void didFinish() override;

private:
    ~QMKPlayActivityDecorateOperation() override;

    const std::vector<std::string> _identifiers;
    mutable std::mutex _metadataMutex;
    std::map<std::string, pf::Ref<QMKPlayActivityMetadata>> _metadataByIdentifier;
};
