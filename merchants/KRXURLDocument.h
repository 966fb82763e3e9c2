#pragma once

#include "merchants/GXMerchant.h"
#include "platform/base/Value.h"
#include "platform/foundation/URLRequest.h"
#include "platform/store/JWURLOperation.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KRXURLDocument;
class QVURLRequestProperties;
namespace pf {
class HTTPURLResponse;
}

inline constexpr const char* KRXURLDocumentErrorDomain = "KRXURLDocumentError";
inline constexpr int64_t KRXURLDocumentErrorUnsupportedOutput = 1;
inline constexpr int64_t KRXURLDocumentErrorCancelled = 2;

// A step a loaded document's content passes through; nullopt leaves the content as it is.
class KRXURLDocumentBehavior {
public:
    virtual ~KRXURLDocumentBehavior() = default;
    virtual std::string behaviorName() const = 0;
    virtual std::optional<pf::Bytes> documentDidFinishLoadingContent(KRXURLDocument& document, const pf::Bytes& content) = 0;
};

// Page expressions in a property-list document resolved against its merchant's resources.
class KRXResourceLookupBehavior final : public KRXURLDocumentBehavior {
public:
    std::string behaviorName() const override { return "KRXResourceLookupBehavior"; }
    std::optional<pf::Bytes> documentDidFinishLoadingContent(KRXURLDocument& document, const pf::Bytes& content) override;
};

// Holds a page back until the images it needs are in the cache, for at most 30 s of the current
// clock from the moment their loading starts; the content is kept as it is either way.
class KRXLoadRequiredURLsBehavior final : public KRXURLDocumentBehavior {
public:
    std::string behaviorName() const override { return "KRXLoadRequiredURLsBehavior"; }
    std::optional<pf::Bytes> documentDidFinishLoadingContent(KRXURLDocument& document, const pf::Bytes& content) override;
};

// The store operation for requests of merchants other than the media store: its cookies go to
// the process's shared cookie storage, and it carries no store identity.
class JWURLOperationNoCookies final : public JWURLOperation {
public:
    JWURLOperationNoCookies() { setCookiePolicy(CookiePolicy::SharedStore); }

private:
    ~JWURLOperationNoCookies() override = default;
};

// One page or resource fetched for a merchant: the merchant decorates the request, the store's
// operation queue runs it, the behaviours process what came back, and the response block runs
// once (never for a cancelled document). A loading document keeps itself alive until it has
// completed. Any thread.
class KRXURLDocument final : public pf::Object, public JWURLOperationDelegate {
public:
    using ResponseBlock = std::function<void()>;

    // A document for content loaded elsewhere (no request).
    explicit KRXURLDocument(pf::Ref<GXMerchant> merchant);
    static pf::Ref<KRXURLDocument> documentWithRequestPropertiesForMerchant(pf::Ref<QVURLRequestProperties> properties,
                                                                           pf::Ref<GXMerchant> merchant);
    static pf::Ref<KRXURLDocument> documentWithURLRequestForMerchant(const pf::URLRequest& request,
                                                                    pf::Ref<GXMerchant> merchant);
    // Null (logged) for an operation without request properties.
    static pf::Ref<KRXURLDocument> documentWithURLOperationForMerchant(pf::Ref<JWURLOperation> operation,
                                                                      pf::Ref<GXMerchant> merchant);

    void load() { loadWithReponseBlock(nullptr); }
    void loadWithReponseBlock(ResponseBlock block);
    void cancel();
    // `each` runs for every document that completes; `completion` once, when every document
    // has completed or was cancelled.
    static void loadDocumentsForEachResponseCompletionHandler(const std::vector<pf::Ref<KRXURLDocument>>& documents,
                                                              std::function<void(KRXURLDocument&)> each,
                                                              std::function<void()> completion);

    // The default list: resource lookup, then the wait for the page's required images.
    const std::vector<std::shared_ptr<KRXURLDocumentBehavior>>& behaviors() const { return _behaviors; }
    void setBehaviors(std::vector<std::shared_ptr<KRXURLDocumentBehavior>> behaviors) { _behaviors = std::move(behaviors); }
    void addBehavior(std::shared_ptr<KRXURLDocumentBehavior> behavior);

    // The merchant with the closest affinity to the request's URL, unless the document's own
    // merchant pins its documents to it.
    pf::Ref<GXMerchant> merchant() const;
    void setMerchant(pf::Ref<GXMerchant> merchant);

    bool isDecoratedByMerchant() const { return _decoratedByMerchant; }
    void setDecoratedByMerchant(bool decorated) { _decoratedByMerchant = decorated; }
    bool shouldCompleteOnMainThread() const { return _shouldCompleteOnMainThread.load(); }
    void setShouldCompleteOnMainThread(bool onMain) { _shouldCompleteOnMainThread.store(onMain); }
    bool isCanceled() const { return _isCanceled.load(); }
    bool didLoad() const { return _didLoad.load(); }

    pf::Bytes content() const;
    void setContent(pf::Bytes content);
    // The content's property list (or one set for it); null when there is none.
    pf::Value propertyList() const;
    void setPropertyList(pf::Value propertyList);
    pf::Ref<pf::Error> error() const;
    // 0 unless an HTTP response arrived.
    int32_t statusCode() const;
    // The URL that answered (after any redirects); null until a response arrived.
    pf::URL responseURL() const;
    pf::URLRequest URLRequest() const;

    pf::Value metadataForKey(const std::string& key) const;
    void setMetadataForKey(pf::Value value, const std::string& key);

    // The operation's reports.
    void operationWillSendRequest(JWURLOperation& operation, pf::URLRequest& request) override;
    void operationDidReceiveResponse(JWURLOperation& operation, const pf::Ref<pf::HTTPURLResponse>& response) override;
    void operationFinishedWithOutput(JWURLOperation& operation, const pf::Value& output) override;
    void operationFailedWithError(JWURLOperation& operation, const pf::Ref<pf::Error>& error) override;

    // The symbolic name of an error's code, as failure lines print it.
    static std::string errorCodeName(const pf::Error& error);

private:
    ~KRXURLDocument() override;

    // `finished` runs once the document is done, cancelled or not.
    void loadWithCompletion(std::function<void()> finished);
    // Starts the load once the request is decorated.
    void startOperationWithProperties(pf::Ref<QVURLRequestProperties> properties);
    void finish();
    void applyBehaviors();
    void runCompletionBlock();

    mutable std::mutex _lock;
    pf::Ref<QVURLRequestProperties> _properties;
    pf::Ref<JWURLOperation> _operation;
    pf::Ref<JWURLOperation> _preconfiguredOperation;
    std::function<void()> _completionBlock;
    pf::Value _metadata = pf::Value::dictionary();
    bool _decoratedByMerchant = true;
    std::atomic<bool> _shouldCompleteOnMainThread{false};
    std::atomic<bool> _isCanceled{false};
    std::atomic<bool> _didLoad{false};
    std::vector<std::shared_ptr<KRXURLDocumentBehavior>> _behaviors;
    pf::Ref<GXMerchant> _merchant;
    pf::URLRequest _URLRequest;
    pf::Ref<pf::HTTPURLResponse> _URLResponse;
    pf::Ref<pf::Error> _error;
    pf::Bytes _content;
    pf::Value _propertyList;
};
