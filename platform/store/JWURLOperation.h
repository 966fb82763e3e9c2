#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLRequest.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class JWDataProvider;
class JWOperationQueue;
class JWURLOperation;
class QVURLRequestProperties;

// Told of an operation's progress, on the queue's worker threads: will send, the response, then
// exactly one of finished or failed.
class JWURLOperationDelegate {
public:
    virtual ~JWURLOperationDelegate() = default;
    // The request may still be changed here; store identity is checked again after it.
    virtual void operationWillSendRequest(JWURLOperation& operation, pf::URLRequest& request) {}
    virtual void operationDidReceiveResponse(JWURLOperation& operation, const pf::Ref<pf::HTTPURLResponse>& response) {}
    virtual void operationFinishedWithOutput(JWURLOperation& operation, const pf::Value& output) {}
    virtual void operationFailedWithError(JWURLOperation& operation, const pf::Ref<pf::Error>& error) {}
};

// One store request run on an operation queue. Cookies go to a private store of the operation
// unless it is told to use the shared one or none.
class JWURLOperation : public pf::Object {
public:
    enum class CookiePolicy { PrivateStore, SharedStore, None };

    JWURLOperation();

    void setRequestProperties(pf::Ref<QVURLRequestProperties> properties);
    pf::Ref<QVURLRequestProperties> requestProperties() const;
    void setDelegate(pf::IWeak<JWURLOperationDelegate> delegate);
    void setDataProvider(pf::Ref<JWDataProvider> provider);
    void setCookiePolicy(CookiePolicy policy) { _cookiePolicy = policy; }
    CookiePolicy cookiePolicy() const { return _cookiePolicy; }
    // The private cookie store (null unless the policy is PrivateStore).
    pf::Ref<pf::HTTPCookieStorage> cookieStorage() const { return _privateCookies; }

    // Ends the operation with JWErrorCodeUserCancelled unless it has ended already.
    void cancel();
    bool isFinished() const { return _finished.load(); }
    pf::Ref<pf::HTTPURLResponse> response() const;

    // Runs the operation; the queue calls it and is told through `done` when it has ended.
    void start(std::function<void()> done);

protected:
    ~JWURLOperation() override;
    // The authenticating variant adds the account here; the base adds nothing.
    virtual void prepareRequest(pf::URLRequest& request) {}

private:
    void send(pf::URLRequest request, int attempt);
    void finish(pf::Value output, pf::Ref<pf::Error> error);
    pf::IRef<JWURLOperationDelegate> delegateLocked();

    mutable std::mutex _mutex;
    pf::Ref<QVURLRequestProperties> _properties;
    pf::IWeak<JWURLOperationDelegate> _delegate;
    pf::Ref<JWDataProvider> _provider;
    CookiePolicy _cookiePolicy = CookiePolicy::PrivateStore;
    pf::Ref<pf::HTTPCookieStorage> _privateCookies;
    pf::Ref<pf::HTTPURLResponse> _response;
    std::function<void()> _done;
    std::atomic<bool> _finished{false};
};

// An operation that sends the active account's identifier ("X-Dsid") with its request; like every
// store identity it only goes to hosts the bag names over https.
class JWAuthenticatingURLOperation final : public JWURLOperation {
private:
    ~JWAuthenticatingURLOperation() override = default;
    void prepareRequest(pf::URLRequest& request) override;
};

// Runs operations, at most maxConcurrentOperationCount at once, the rest in the order added.
class JWOperationQueue final : public pf::Object {
public:
    // The shared queue of store operations: at most 10 at a time.
    static pf::Ref<JWOperationQueue> mainQueue();

    explicit JWOperationQueue(int maxConcurrentOperationCount);
    void addOperation(pf::Ref<JWURLOperation> operation);
    int maxConcurrentOperationCount() const { return _maximum; }
    int operationCount() const;

private:
    ~JWOperationQueue() override = default;
    void startNext();

    const int _maximum;
    mutable std::mutex _mutex;
    std::deque<pf::Ref<JWURLOperation>> _waiting;
    int _running = 0;
};
