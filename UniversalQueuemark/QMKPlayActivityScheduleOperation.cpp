#include "UniversalQueuemark/QMKPlayActivityScheduleOperation.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKDictionaryResponseProcessor.h"

namespace {

const QMKDictionaryResponseProcessor kProcessor;

}  // namespace

QMKPlayActivityScheduleOperation::QMKPlayActivityScheduleOperation(const char* routeKey, std::string channelID,
                                                                   const char* identifierKey, const std::string& identifier)
    : QMKNetworkRequestOperation(routeKey, pf::Value::dictionary({{"{channelId}", channelID}}),
                                 pf::Value::dictionary({{"channelId", channelID}, {identifierKey, identifier}})),
      _channelID(std::move(channelID)) {}

QMKPlayActivityScheduleOperation::~QMKPlayActivityScheduleOperation() = default;

const QMKResponseProcessor* QMKPlayActivityScheduleOperation::responseProcessor() const { return &kProcessor; }

void QMKPlayActivityScheduleOperation::didFinish() {
    pf::Value data = qmk_dictionaryForKey(response(), "data");
    std::lock_guard lock(_mutex);
    _data = std::move(data);
}

pf::Value QMKPlayActivityScheduleOperation::dataDictionary() const {
    std::lock_guard lock(_mutex);
    return _data;
}
