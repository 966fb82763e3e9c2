/*
 * Builds the POST for changed settings on top of the base class's request, which supplies the
 * checked URL, the timeout and the account header.
 */
#include "UniversalQueuemark/QMKSettingsModificationRequestOperation.h"

#include "UniversalQueuemark/QMKLog.h"
#include "platform/foundation/JSON.h"
#include "platform/store/QVURLRequestProperties.h"

QMKSettingsModificationRequestOperation::~QMKSettingsModificationRequestOperation() = default;

std::optional<std::string> QMKSettingsModificationRequestOperation::_postBody() const {
    QMKLog("QMKSettingsModificationRequestOperation posting: %@", _modifications.description());
    return pf::JSONStringWithObject(_modifications);
}

pf::Ref<QVMutableURLRequestProperties> QMKSettingsModificationRequestOperation::requestProperties() const {
    auto properties = QMKSettingsRequestOperation::requestProperties();
    if (!properties) return nullptr;
    auto body = _postBody();
    // The base's main() reports null as "Invalid request params", so settings that cannot become
    // JSON are not sent as an empty POST.
    if (!body) return nullptr;
    properties->setHTTPMethod("POST");
    properties->setHTTPBody(pf::Bytes(body->begin(), body->end()));
    properties->setValueForHTTPHeaderField("application/json", "Content-Type");
    return properties;
}
