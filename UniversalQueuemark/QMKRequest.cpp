#include "UniversalQueuemark/QMKRequest.h"

#include "UniversalQueuemark/QMKNetworkRequestOperation.h"

void QMKRequest::_configureOperation(QMKNetworkRequestOperation& operation) const {
    if (_caller) operation.setCallerOverride(*_caller);
}
