#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLRequest.h"

#include <functional>
#include <string>

class QVURLRequestProperties;
namespace pf {
class DispatchQueue;
class HTTPCookieStorage;
}

// Names of the fields that identify the box or the account to the store.
bool QVIsStoreIdentityField(std::string_view name);

// The request a store request's properties describe: its URL (or the bag's URL for its key),
// parameters, headers, body and time-out. Null URL and an error when the bag has no such key
// or the store is not configured.
pf::URLRequest QVURLRequestForProperties(const QVURLRequestProperties& properties, pf::Ref<pf::Error>* error);

// Adds the store identity (store front, account, device) to a request for a host the bag names
// over https, and strips it from every other request, whoever added it.
void QVApplyStoreIdentity(pf::URLRequest& request);

// One exchange with the store: sends `request` (after QVApplyStoreIdentity) and calls `completion`
// once on `queue`. Store requests trust the configured extra anchor beside the system's.
using QVStoreLoadCompletion =
    std::function<void(pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error)>;
void QVStoreLoad(pf::URLRequest request, pf::Ref<pf::HTTPCookieStorage> cookies, pf::Ref<pf::DispatchQueue> queue,
                 QVStoreLoadCompletion completion);

// The error of a store request made without a configured store.
pf::Ref<pf::Error> QVStoreNotAvailableError();
