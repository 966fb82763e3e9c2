/*
 * Runs one URL operation per load and hands its outcome to a completion. Both public entry points
 * meet in load, which wires a fresh operation to a DocumentLoadDelegate and queues it; they differ
 * in whether an HTTP error status counts as a failure. The operation's callbacks record the
 * response, then finish or fail, and both endings go through answer, which gives up the completion
 * and the delegate's reference to itself.
 */
#include "platform/services/KRXDocumentLoader.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/JWDataProvider.h"
#include "platform/store/JWURLOperation.h"
#include "platform/store/QVURLRequestProperties.h"

#include <atomic>

namespace {

// Keeps the loader's completion until the operation ends; the operation only watches it weakly,
// so the load holds a strong reference to it.
class DocumentLoadDelegate final : public pf::Object, public JWURLOperationDelegate {
public:
    DocumentLoadDelegate(pf::Ref<KRXDocumentPostProcessor> postprocessor, KRXDocumentLoader::ResponseCompletion completion,
                         bool errorStatusFails)
        : _postprocessor(std::move(postprocessor)), _completion(std::move(completion)), _errorStatusFails(errorStatusFails) {}

    void operationDidReceiveResponse(JWURLOperation&, const pf::Ref<pf::HTTPURLResponse>& response) override {
        if (!response) return;
        // Stays 0 when no response arrives, which operationFinishedWithOutput does not treat as an
        // error status.
        _status.store(response->statusCode());
        std::lock_guard lock(_mutex);
        _response = response;
    }
    void operationFinishedWithOutput(JWURLOperation&, const pf::Value& output) override {
        const int status = _status.load();
        // A 404 becomes an error with code 404 and the body is dropped, but only for
        // loadWithCompletionHandler; the other entry point lets the body through to the
        // post-processor.
        if (status >= 400 && _errorStatusFails) {
            answer({}, pf::Error::withDescription("KRXDocumentLoaderErrorDomain", status,
                                                  pf::HTTPURLResponse::localizedStringForStatusCode(status)));
            return;
        }
        if (!_postprocessor) {
            answer(output, nullptr);
            return;
        }
        pf::Ref<pf::Error> error;
        pf::Value document = _postprocessor->documentForData(output.dataValue(), &error);
        // A null document is what marks failure: an error set next to a usable document is not
        // passed on.
        answer(document, document.isNull() ? error : nullptr);
    }
    void operationFailedWithError(JWURLOperation&, const pf::Ref<pf::Error>& error) override { answer({}, error); }
    // The operation watches its delegate weakly: the delegate keeps itself until it has answered.
    void keepUntilAnswered() {
        std::lock_guard lock(_mutex);
        _self = pf::Ref<DocumentLoadDelegate>(this);
    }

private:
    ~DocumentLoadDelegate() override = default;
    void answer(pf::Value document, pf::Ref<pf::Error> error) {
        KRXDocumentLoader::ResponseCompletion completion;
        pf::Ref<DocumentLoadDelegate> self;
        pf::Ref<pf::HTTPURLResponse> response;
        {
            std::lock_guard lock(_mutex);
            // Taking the completion out under the lock makes a second call find nothing to run.
            completion = std::move(_completion);
            _completion = nullptr;
            // The local reference keeps this object alive until the completion has returned. It is
            // released outside the lock, since dropping the last reference destroys the mutex as
            // well.
            self = std::move(_self);
            response = _response;
        }
        // Called without the lock held, so the completion may take its time or call back into
        // other code without blocking on this mutex.
        if (completion) completion(std::move(response), std::move(document), std::move(error));
    }

    pf::Ref<KRXDocumentPostProcessor> _postprocessor;
    // Guards _completion, _response and _self; _status is atomic and is read without it.
    std::mutex _mutex;
    KRXDocumentLoader::ResponseCompletion _completion;
    const bool _errorStatusFails;
    pf::Ref<pf::HTTPURLResponse> _response;
    std::atomic<int> _status{0};
    pf::Ref<DocumentLoadDelegate> _self;
};

}  // namespace

pf::Value KRXDocumentPlistDeserializationPostProcessor::documentForData(const pf::Bytes& data,
                                                                       pf::Ref<pf::Error>* error) {
    return pf::propertyListWithData(data, error);
}

KRXDocumentLoader::KRXDocumentLoader(pf::Ref<QVURLRequestProperties> properties) : _properties(std::move(properties)) {}
KRXDocumentLoader::~KRXDocumentLoader() = default;

pf::Ref<KRXDocumentLoader> KRXDocumentLoader::documentLoaderWithRequestProperties(
    pf::Ref<QVURLRequestProperties> properties) {
    if (!properties) return nullptr;
    return pf::make<KRXDocumentLoader>(std::move(properties));
}

void KRXDocumentLoader::loadWithCompletionHandler(Completion completion) {
    // Adapts the two-argument completion by dropping the response; `true` makes statuses from 400
    // up fail.
    load(
        [completion = std::move(completion)](pf::Ref<pf::HTTPURLResponse>, pf::Value document, pf::Ref<pf::Error> error) {
            if (completion) completion(std::move(document), std::move(error));
        },
        true);
}

void KRXDocumentLoader::loadWithResponseCompletionHandler(ResponseCompletion completion) {
    load(std::move(completion), false);
}

void KRXDocumentLoader::load(ResponseCompletion completion, bool errorStatusFails) {
    // Any type other than kAuthenticationStoreAccount, unknown integers included, gets the plain
    // operation.
    pf::Ref<JWURLOperation> operation = _authenticationType == kAuthenticationStoreAccount
                                            ? pf::Ref<JWURLOperation>(pf::make<JWAuthenticatingURLOperation>())
                                            : pf::make<JWURLOperation>();
    auto delegate = pf::make<DocumentLoadDelegate>(_postprocessor, std::move(completion), errorStatusFails);
    operation->setRequestProperties(_properties);
    operation->setDataProvider(pf::make<JWDataProvider>());
    operation->setCookiePolicy(JWURLOperation::CookiePolicy::None);
    operation->setDelegate(pf::IWeak<JWURLOperationDelegate>(delegate));
    // The operation ends exactly once, also on its watchdog's time-out, which frees the delegate.
    delegate->keepUntilAnswered();
    // Queued last, so the operation cannot start before its request and delegate are set and the
    // delegate holds itself; the local reference ends with this function.
    JWOperationQueue::mainQueue()->addOperation(operation);
}
