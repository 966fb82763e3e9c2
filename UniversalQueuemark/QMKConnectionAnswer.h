#pragma once

#include "platform/base/Value.h"
#include "platform/base/Object.h"

class QVMutableURLRequestProperties;
namespace pf {
class Error;
class HTTPURLResponse;
}  // namespace pf

// What a watch-list request's connection answered.
struct QMKConnectionAnswer {
    pf::Bytes data;
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> error;
    int status() const;
};

// Sends the request and blocks the calling thread (an operation's worker, never the main thread)
// until its one answer arrives; the request's own time-out ends the wait.
QMKConnectionAnswer QMKSendRequestAndWait(const pf::Ref<QVMutableURLRequestProperties>& properties);
