#include "media/images/GXImageLoadJob.h"

#include "media/images/GXImageManager.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/store/QVURLRequestProperties.h"

GXImageLoadJob::GXImageLoadJob(std::string name, pf::Ref<QVURLRequestProperties> requestProperties,
                               bool writeImage)
    : _imageName(std::move(name)),
      _requestProperties(requestProperties ? pf::Ref<QVURLRequestProperties>(requestProperties->mutableCopy())
                                           : pf::Ref<QVURLRequestProperties>()),
      _writeImage(writeImage) {}

GXImageLoadJob::~GXImageLoadJob() {
    if (_operation) _operation->setDelegate(nullptr);
}

pf::Ref<GXImageLoadJob> GXImageLoadJob::initWithNameURLHeaderFieldsWriteImage(
    std::string name, const pf::URL& url, const pf::Value& headerFields, bool writeImage) {
    auto properties = pf::make<QVMutableURLRequestProperties>(url);
    if (headerFields.isDictionary()) {
        pf::HTTPHeaderFields fields;
        for (const auto& [field, value] : headerFields.dictionaryValue())
            if (value.isString()) fields.set(field, value.stringValue());
        properties->setHTTPHeaders(std::move(fields));
    }
    return pf::make<GXImageLoadJob>(std::move(name), properties, writeImage);
}

const pf::URL& GXImageLoadJob::url() const { return _requestProperties->url(); }

pf::Value GXImageLoadJob::output() const {
    std::lock_guard lock(_lock);
    return _output;
}

void GXImageLoadJob::runForManager(const pf::Ref<GXImageManager>& manager) {
    auto operation = pf::make<JWURLOperation>();
    operation->setRequestProperties(_requestProperties);
    operation->setDelegate(pf::IWeak<JWURLOperationDelegate>(this));
    // Image hosts get no cookies of the store's.
    operation->setCookiePolicy(JWURLOperation::CookiePolicy::None);
    {
        std::lock_guard lock(_lock);
        _manager = manager;
        _operation = operation;
    }
    JWOperationQueue::mainQueue()->addOperation(operation);
}

void GXImageLoadJob::cancel() {
    pf::Ref<JWURLOperation> operation;
    {
        std::lock_guard lock(_lock);
        operation = _operation;
        _manager = nullptr;
    }
    if (!operation) return;
    operation->setDelegate(nullptr);
    operation->cancel();
}

pf::Ref<GXImageManager> GXImageLoadJob::takeManagerForReport() {
    std::lock_guard lock(_lock);
    if (_operation) _operation->setDelegate(nullptr);
    return std::move(_manager);
}

void GXImageLoadJob::operationDidReceiveResponse(JWURLOperation&,
                                                 const pf::Ref<pf::HTTPURLResponse>& response) {
    // The body of an error page is not the picture, even when it happens to decode.
    std::lock_guard lock(_lock);
    _answeredWithError = response && (response->statusCode() < 200 || response->statusCode() > 299);
}

void GXImageLoadJob::operationFinishedWithOutput(JWURLOperation&, const pf::Value& output) {
    pf::Ref<GXImageLoadJob> protectedThis(this);
    bool failed;
    {
        std::lock_guard lock(_lock);
        _output = output;
        failed = _answeredWithError;
    }
    pf::Ref<GXImageManager> manager = takeManagerForReport();
    if (!manager) return;
    if (failed) manager->imageLoadFailed(*this);
    else manager->imageLoadSucceeded(*this);
}

void GXImageLoadJob::operationFailedWithError(JWURLOperation&, const pf::Ref<pf::Error>&) {
    pf::Ref<GXImageLoadJob> protectedThis(this);
    if (pf::Ref<GXImageManager> manager = takeManagerForReport()) manager->imageLoadFailed(*this);
}
