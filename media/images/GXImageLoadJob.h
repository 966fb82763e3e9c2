#pragma once

#include "media/images/GXImageLoadJobInterface.h"
#include "platform/foundation/URL.h"
#include "platform/store/JWURLOperation.h"

#include <mutex>

class QVURLRequestProperties;

// Fetches an image over HTTP through the store frameworks' URL operation.
class GXImageLoadJob final : public pf::Object,
                             public GXImageLoadJobInterface,
                             public JWURLOperationDelegate {
public:
    GXImageLoadJob(std::string name, pf::Ref<QVURLRequestProperties> requestProperties,
                   bool writeImage);
    // The request is a GET of the URL with the header fields (a dictionary of strings, or null).
    static pf::Ref<GXImageLoadJob> initWithNameURLHeaderFieldsWriteImage(std::string name,
                                                                         const pf::URL& url,
                                                                         const pf::Value& headerFields,
                                                                         bool writeImage);

    const pf::Ref<QVURLRequestProperties>& requestProperties() const { return _requestProperties; }

    // GXImageLoadJobInterface.
    const std::string& name() const override { return _imageName; }
    const pf::URL& url() const override;
    bool writeImage() const override { return _writeImage; }
    pf::Value output() const override;
    void runForManager(const pf::Ref<GXImageManager>& manager) override;
    void cancel() override;

    // JWURLOperationDelegate.
    void operationDidReceiveResponse(JWURLOperation& operation,
                                     const pf::Ref<pf::HTTPURLResponse>& response) override;
    void operationFinishedWithOutput(JWURLOperation& operation, const pf::Value& output) override;
    void operationFailedWithError(JWURLOperation& operation, const pf::Ref<pf::Error>& error) override;

private:
    ~GXImageLoadJob() override;

    // Takes the manager and the operation's delegate slot: whoever gets them reports, once.
    pf::Ref<GXImageManager> takeManagerForReport();

    const std::string _imageName;
    const pf::Ref<QVURLRequestProperties> _requestProperties;
    const bool _writeImage;
    mutable std::mutex _lock;
    pf::Value _output;
    pf::Ref<GXImageManager> _manager;
    pf::Ref<JWURLOperation> _operation;
    bool _answeredWithError = false;
};
