#pragma once

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URLRequest.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace pf {
class DispatchQueue;
class HTTPURLResponse;
}  // namespace pf

class PFAssetResourceLoader;

// A resource the player could not load itself, handed to the loader's delegate. It ends once:
// with a response and data, a redirect, or an error. Safe from any thread.
class PFAssetResourceLoadingRequest final : public pf::Object {
public:
    explicit PFAssetResourceLoadingRequest(pf::URLRequest request);

    const pf::URLRequest& request() const { return _request; }
    // {"FCUP_Response_RequestID": unique string, "URL": string, "HTTPMethod": string,
    //  "HTTPHeaderFields": dictionary}: what another process needs to answer it.
    pf::Value serializableRepresentation() const;
    const std::string& requestID() const { return _requestID; }

    void setContentRenewalDate(pf::Date date);
    std::optional<pf::Date> contentRenewalDate() const;

    // `redirect` set: the resource lives at that request's URL, which is loaded instead.
    void finishLoadingWithResponseDataRedirectRequest(pf::Ref<pf::HTTPURLResponse> response, pf::Bytes data,
                                                      std::optional<pf::URLRequest> redirect = std::nullopt);
    void finishLoadingWithError(pf::Ref<pf::Error> error);
    bool isFinished() const;
    bool isCancelled() const;
    void cancel();

    // For the loading side: blocks until the request ends or `seconds` pass; false on time-out.
    bool waitUntilFinished(double seconds);
    pf::Ref<pf::HTTPURLResponse> response() const;
    pf::Bytes data() const;
    std::optional<pf::URLRequest> redirect() const;
    pf::Ref<pf::Error> error() const;

private:
    ~PFAssetResourceLoadingRequest() override;
    pf::URLRequest _request;
    std::string _requestID;
    mutable std::mutex _mutex;
    std::condition_variable _finishedCondition;
    bool _finished = false;
    bool _cancelled = false;
    pf::Ref<pf::HTTPURLResponse> _response;
    pf::Bytes _data;
    std::optional<pf::URLRequest> _redirect;
    pf::Ref<pf::Error> _error;
    std::optional<pf::Date> _renewalDate;
};

class PFAssetResourceLoaderDelegate {
public:
    // True when the delegate will finish the request (now or later); false fails the load.
    virtual bool resourceLoaderShouldWaitForLoadingOfRequestedResource(PFAssetResourceLoader* loader,
                                                                      PFAssetResourceLoadingRequest* request) = 0;

protected:
    ~PFAssetResourceLoaderDelegate() = default;
};

// Asks its delegate, on the delegate's queue, for resources the player cannot load.
class PFAssetResourceLoader final : public pf::Object {
public:
    PFAssetResourceLoader();
    void setDelegateQueue(pf::IWeak<PFAssetResourceLoaderDelegate> delegate, pf::Ref<pf::DispatchQueue> queue);
    bool hasDelegate() const;

    // From a loading thread: asks the delegate and waits for the request to end, at most
    // `seconds`. Null when there is no delegate or it declined; the request, ended or timed
    // out (then cancelled with an error), otherwise. A set `stop` gives up early the same way.
    pf::Ref<PFAssetResourceLoadingRequest> loadResource(const pf::URLRequest& request, double seconds,
                                                        const std::atomic<bool>* stop = nullptr);

private:
    ~PFAssetResourceLoader() override;
    mutable std::mutex _mutex;
    pf::IWeak<PFAssetResourceLoaderDelegate> _delegate;
    pf::Ref<pf::DispatchQueue> _queue;
};
