#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>
#include <vector>

// One request to the video service together with its outcome. A document is loaded with a
// handler that is called once when the answer is in (the error says whether it failed); a second
// load while one is in flight is ignored, and a cancelled document calls nothing. Main thread.
class WQUYTDocument : public pf::Object {
public:
    using CompletionHandler = std::function<void(WQUYTDocument* document)>;

    void loadWithCompletionHandler(CompletionHandler handler);
    void cancelLoad();
    bool isLoading() const { return static_cast<bool>(_completionHandler); }

    // The outcome of the last load; cleared when a load starts.
    const pf::Ref<pf::Error>& error() const { return _error; }

    // Free data that travels with the document ("ItemID", "TimeStamp", "ResultsKey"); a null
    // value removes the key.
    void setMetadataForKey(pf::Value value, const std::string& key);
    pf::Value metadataForKey(const std::string& key) const { return _metadata[key]; }

protected:
    // Sends the request; the answer ends in _requesteLoadedWithError.
    virtual void _loadRequest() = 0;
    virtual void _cancelLoad() {}
    void _requesteLoadedWithError(const pf::Ref<pf::Error>& error);

private:
    pf::Ref<pf::Error> _error;
    pf::Value _metadata;
    CompletionHandler _completionHandler;
};

class WQUYTDocumentLoader;

class WQUYTDocumentLoaderDelegate {
public:
    virtual ~WQUYTDocumentLoaderDelegate() = default;
    // Once per document that was started and not cancelled, success or failure, in completion order.
    virtual void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) {}
};

// Loads documents for a screen or a manager and hands each back to its delegate.
class WQUYTDocumentLoader final : public pf::Object {
public:
    using Delegate = pf::IWeak<WQUYTDocumentLoaderDelegate>;

    explicit WQUYTDocumentLoader(Delegate delegate = nullptr) : _delegate(std::move(delegate)) {}
    ~WQUYTDocumentLoader() override;

    void loadDocument(const pf::Ref<WQUYTDocument>& document);
    void cancelAllDocuments();
    const std::vector<pf::Ref<WQUYTDocument>>& documentsBeingLoaded() const { return _documentsBeingLoaded; }

    Delegate delegate() const { return _delegate; }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }

private:
    void _finalizeDocument(WQUYTDocument* document);

    std::vector<pf::Ref<WQUYTDocument>> _documentsBeingLoaded;
    Delegate _delegate;
};
