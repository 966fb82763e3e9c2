#include "UniversalQueuemark/QMKPlayActivityDecorateOperation.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKDictionaryResponseProcessor.h"
#include "UniversalQueuemark/QMKException.h"
#include "UniversalQueuemark/QMKPlayActivityMetadata.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"

namespace {

std::string joined(const std::vector<std::string>& identifiers) {
    std::string text;
    for (const auto& identifier : identifiers) {
        if (!text.empty()) text += ",";
        text += identifier;
    }
    return text;
}

const QMKDictionaryResponseProcessor kDecorateProcessor;

}  // namespace

std::optional<std::string> QMKPlayActivityDecorateOperation::identifierForPlayActivityIDChannelIDDuration(
    const std::optional<std::string>& playActivityID, const std::optional<std::string>& channelID,
    std::optional<double> duration) {
    if (!playActivityID || playActivityID->empty() || !channelID || channelID->empty()) return std::nullopt;
    std::string identifier = *channelID + ":" + pf::percentEncode(*playActivityID, pf::kURLQueryAllowed);
    if (duration && int64_t(*duration) > 0) identifier += pf::format(":%.0f", *duration * 1000);
    return identifier;
}

pf::Ref<QMKPlayActivityDecorateOperation> QMKPlayActivityDecorateOperation::initWithIdentifiers(
    std::vector<std::string> identifiers) {
    for (const auto& identifier : identifiers) {
        if (identifier.find(':') == std::string::npos)
            throw QMKException("QMKPlayActivityDecorateOperationInitException",
                               "Play-activity identifiers are CHANNEL:ITEM, not " + identifier);
    }
    return pf::make<QMKPlayActivityDecorateOperation>(Key(), std::move(identifiers));
}

pf::Ref<QMKPlayActivityDecorateOperation> QMKPlayActivityDecorateOperation::initWithIdentifier(std::string identifier) {
    return initWithIdentifiers({std::move(identifier)});
}

QMKPlayActivityDecorateOperation::QMKPlayActivityDecorateOperation(Key, std::vector<std::string> identifiers)
    : QMKNetworkRequestOperation(kRouteKey, pf::Value(), pf::Value::dictionary({{"ids", joined(identifiers)}})),
      _identifiers(std::move(identifiers)) {}

QMKPlayActivityDecorateOperation::~QMKPlayActivityDecorateOperation() = default;

const QMKResponseProcessor* QMKPlayActivityDecorateOperation::responseProcessor() const { return &kDecorateProcessor; }

void QMKPlayActivityDecorateOperation::didFinish() {
    std::map<std::string, pf::Ref<QMKPlayActivityMetadata>> found;
    pf::Value data = qmk_dictionaryForKey(response(), "data");
    for (const auto& [identifier, entry] : data.dictionaryValue()) {
        if (!entry.isDictionary()) continue;
        if (auto metadata = QMKPlayActivityMetadata::initWithKeyDictionary(identifier, entry))
            found[identifier] = metadata;
    }
    std::lock_guard lock(_metadataMutex);
    _metadataByIdentifier = std::move(found);
}

std::map<std::string, pf::Ref<QMKPlayActivityMetadata>> QMKPlayActivityDecorateOperation::metadataByIdentifier() const {
    std::lock_guard lock(_metadataMutex);
    return _metadataByIdentifier;
}
