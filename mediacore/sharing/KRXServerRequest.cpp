#include "mediacore/sharing/KRXServerRequest.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/sharing/KRXSharingAdapter.h"
#include "mediacore/sharing/LMShRequestParser.h"
#include "mediacore/sharing/ShHTTPResponse.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/HTTPMessage.h"

#include <cstring>
#include <new>

KRXServerRequest::KRXServerRequest(AppContext* context, ShParsedRequest* request, const ShConnectionHandle& connection)
    : _context(context), _request(request), _connection(connection) {
    if (!_request) return;
    if (_request->takenNotice) *_request->takenNotice = true;
    _request->takenNotice = nullptr;
    // Made on the main context, where the sessions live; `complete` may come from anywhere.
    KRXSharingAdapter* adapter = KRXSharingAdapterOfContext(_context);
    if (adapter && adapter->server()) _sessionSerial = adapter->server()->sessionValue(_request->sessionId);
}

KRXServerRequest::~KRXServerRequest() { delete _request; }

namespace {

template <typename T> OSStatus copyValue(const T& value, void* buffer, size_t* size) {
    if (*size < sizeof(T)) return kLMParamErr;
    std::memcpy(buffer, &value, sizeof(T));
    *size = sizeof(T);
    return kLMNoErr;
}

// Texts, lists and data are lent as values: the caller's buffer holds a pf::Value.
OSStatus copyValue(const pf::Value& value, void* buffer, size_t* size) {
    if (*size < sizeof(pf::Value)) return kLMParamErr;
    *static_cast<pf::Value*>(buffer) = value;
    *size = sizeof(pf::Value);
    return kLMNoErr;
}

bool isValueKey(uint32_t key) { return key <= 1 || key == 3 || key == 12 || key == 13 || key == 14; }

}  // namespace

OSStatus KRXServerRequest::getProperty(uint32_t key, void* buffer, size_t* size, uint32_t* kind) {
    std::lock_guard lock(_requestMutex);
    if (!_request || !buffer || !size || *size == 0 || !kind) return kLMParamErr;
    if (!isValueKey(key)) std::memset(buffer, 0, *size);
    const ShParsedRequest& r = *_request;
    const auto* box = dynamic_cast<const LMShRequestParser*>(_request);
    auto set = [&](uint32_t type, const auto& value) {
        *kind = type;
        return copyValue(value, buffer, size);
    };
    switch (key) {
    case 0: return set(kKRXPropertyString, box ? box->krxSharingVersion : pf::Value());
    case 1: return set(kKRXPropertyString, pf::Value(r.url));
    case 2: return set(kKRXPropertyRequestKind, int32_t(r.requestId));
    case 3: return set(kKRXPropertyData, r.body);
    case 5: return set(kKRXPropertyInt32, r.sessionId);
    case 6: return set(kKRXPropertyInt32, r.revisionNumber);
    case 7: return set(kKRXPropertyInt32, r.delta);
    case 8: return set(kKRXPropertyInt64, r.databaseId);
    case 9: return set(kKRXPropertyInt64, r.containerId);
    case 10: return set(kKRXPropertyInt64, r.groupId);
    case 11: return set(kKRXPropertyInt64, r.itemId);
    case 12: return set(kKRXPropertyString, r.itemFormat);
    case 13: return set(kKRXPropertyNameList, r.meta);
    case 14: return set(kKRXPropertyString, r.queryText);
    case 15: return set(kKRXPropertyCriteriaList, r.query.get());
    case 16: return set(kKRXPropertyCriteriaList, r.databaseSpec.get());
    case 17: return set(kKRXPropertyCriteriaList, r.containerSpec.get());
    case 18: return set(kKRXPropertyCriteriaList, r.groupSpec.get());
    case 19: return set(kKRXPropertyCriteriaList, r.containerItemSpec.get());
    case 20: return set(kKRXPropertyCriteriaList, r.itemSpec.get());
    case 21: return set(kKRXPropertyBrowseType, int32_t(r.browseType));
    case 22: return set(kKRXPropertyByte, r.groupType);
    case 23: return set(kKRXPropertyBoolean, uint8_t(r.noObjects));
    case 24: return set(kKRXPropertyByte, r.sort);
    case 25: return set(kKRXPropertyBoolean, uint8_t(r.invertSortOrder));
    case 26: return set(kKRXPropertyBoolean, uint8_t(r.includeSortHeaders));
    case 29: return set(kKRXPropertyInt32, r.maxWidth);
    case 30: return set(kKRXPropertyInt32, r.maxHeight);
    case 31: return set(kKRXPropertyMessage, r.message.get());
    case 32: return set(kKRXPropertySeedType, box ? box->radioStationSeedKind : 0);
    case 33: return set(kKRXPropertyBoolean, uint8_t(box && box->force));
    default: return kLMParamErr;
    }
}

void KRXServerRequest::complete(int32_t httpStatus, const pf::Value& headers, const pf::Value& body,
                                const pf::Value& contentType, bool allowCompression) {
    ShParsedRequest* request = nullptr;
    {
        std::lock_guard lock(_requestMutex);
        KRXSharingAdapter* adapter = KRXSharingAdapterOfContext(_context);
        ShServer* server = adapter ? adapter->server() : nullptr;
        if (!adapter || !server || !_request || !_connection) return;
        auto* answer = new (std::nothrow) ShHTTPResponse(_request->requestId, adapter, _request->clientKind, 0);
        if (!answer) return;
        answer->setLegacyEncoding(_request->legacy);
        if (!body.isNull()) {
            answer->setCompressionAllowed(allowCompression);
            answer->setCompress(allowCompression && _request->acceptsGzip);
        }
        answer->setStatus(httpStatus);
        if (body.isData() && !body.dataValue().empty()) answer->setBodyData(body);
        if (contentType.isString()) answer->setContentType(contentType.stringValue());
        for (const auto& [name, value] : headers.dictionaryValue())
            if (value.isString()) answer->setExtraHeader(pf::Value(name), value);
        if (_request->dmapEcho.isString()) answer->setEcho(_request->dmapEcho);
        _connection->setAnswer(answer);
        request = _request;
        _request = nullptr;
    }
    // The server is told on the thread that answers; the connection wakes and writes.
    KRXSharingAdapter* adapter = KRXSharingAdapterOfContext(_context);
    ShServer* server = adapter ? adapter->server() : nullptr;
    if (server) server->handOverResponse(_connection, request, _sessionSerial);
    else delete request;
}

int32_t KRXServerRequest::performControlCommand() {
    std::lock_guard lock(_requestMutex);
    KRXSharingAdapter* adapter = KRXSharingAdapterOfContext(_context);
    if (!adapter || !_request) return 500;
    return adapter->performControlCommand(_request);
}

bool KRXServerRequest::getIndexRange(int32_t* start, int32_t* end) {
    std::lock_guard lock(_requestMutex);
    if (!_request || !_request->indexHasFirst) return false;
    if (start) *start = int32_t(_request->indexFirst);
    if (end) *end = _request->indexHasLast ? int32_t(_request->indexLast) : 0;
    return true;
}

bool KRXServerRequest::indexRangeIsOpen() {
    std::lock_guard lock(_requestMutex);
    return _request && _request->indexHasFirst && !_request->indexHasLast;
}

void KRXServerRequest::setSelfReference(const std::shared_ptr<KRXServerRequest>& self) {
    std::lock_guard lock(_keepAliveMutex);
    _self = self;
}

void KRXServerRequest::pushKeepAlive() {
    std::lock_guard lock(_keepAliveMutex);
    _keepAlive.push_back(_self.lock());
}

void KRXServerRequest::popKeepAlive() {
    std::shared_ptr<KRXServerRequest> last;
    {
        std::lock_guard lock(_keepAliveMutex);
        if (_keepAlive.empty()) return;
        last = std::move(_keepAlive.back());
        _keepAlive.pop_back();
    }
    // `last` goes here, outside the lock: it may be the one that ends the request.
}

size_t KRXServerRequest::keepAliveCount() {
    std::lock_guard lock(_keepAliveMutex);
    return _keepAlive.size();
}
