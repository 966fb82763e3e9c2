#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <mutex>

class QVURLRequestProperties;
namespace pf {
class HTTPURLResponse;
}
class JWURLOperation;

// Turns the loaded body into the document handed to the loader's completion.
class KRXDocumentPostProcessor : public pf::Object {
public:
    virtual pf::Value documentForData(const pf::Bytes& data, pf::Ref<pf::Error>* error) = 0;

protected:
    ~KRXDocumentPostProcessor() override = default;
};

// A property list of any format; anything else is no document.
class KRXDocumentPlistDeserializationPostProcessor final : public KRXDocumentPostProcessor {
public:
    pf::Value documentForData(const pf::Bytes& data, pf::Ref<pf::Error>* error) override;

private:
    ~KRXDocumentPlistDeserializationPostProcessor() override = default;
};

// Loads one store request and answers its decoded document once. The request's own time-out
// bounds the wait; an HTTP error status is a failure, never a document.
class KRXDocumentLoader final : public pf::Object {
public:
    enum AuthenticationType { kAuthenticationNone = 0, kAuthenticationStoreAccount = 1 };
    using Completion = std::function<void(pf::Value document, pf::Ref<pf::Error> error)>;
    // With the response too: an HTTP error status then answers its response and body as a
    // document, and only a transport failure is an error.
    using ResponseCompletion =
        std::function<void(pf::Ref<pf::HTTPURLResponse> response, pf::Value document, pf::Ref<pf::Error> error)>;

    static pf::Ref<KRXDocumentLoader> documentLoaderWithRequestProperties(pf::Ref<QVURLRequestProperties> properties);

    void setAuthenticationType(int type) { _authenticationType = type; }
    int authenticationType() const { return _authenticationType; }
    void setPostprocessor(pf::Ref<KRXDocumentPostProcessor> postprocessor) { _postprocessor = std::move(postprocessor); }
    // `completion` runs once, on a worker thread; without a post-processor the document is the
    // body as data.
    void loadWithCompletionHandler(Completion completion);
    void loadWithResponseCompletionHandler(ResponseCompletion completion);

    explicit KRXDocumentLoader(pf::Ref<QVURLRequestProperties> properties);

private:
    ~KRXDocumentLoader() override;
    void load(ResponseCompletion completion, bool errorStatusFails);

    pf::Ref<QVURLRequestProperties> _properties;
    int _authenticationType = kAuthenticationNone;
    pf::Ref<KRXDocumentPostProcessor> _postprocessor;
};
