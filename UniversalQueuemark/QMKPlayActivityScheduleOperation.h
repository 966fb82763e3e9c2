#pragma once

#include "UniversalQueuemark/QMKNetworkRequestOperation.h"

#include <mutex>
#include <string>

// What the two live decorate requests share: a route whose "{channelId}" the channel fills, the
// channel and one more identifier as the query, and the reply's "data" dictionary kept after
// success.
class QMKPlayActivityScheduleOperation : public QMKNetworkRequestOperation {
public:
    const std::string& channelID() const { return _channelID; }
    // Null before success, or when the reply held no "data" dictionary.
    pf::Value dataDictionary() const;

protected:
    QMKPlayActivityScheduleOperation(const char* routeKey, std::string channelID, const char* identifierKey,
                                     const std::string& identifier);
    ~QMKPlayActivityScheduleOperation() override;
    const QMKResponseProcessor* responseProcessor() const override;
    void didFinish() override;

private:
    const std::string _channelID;
    mutable std::mutex _mutex;
    pf::Value _data;
};
