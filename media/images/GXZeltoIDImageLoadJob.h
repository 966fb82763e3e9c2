#pragma once

#include "media/images/GXImageLoadJobInterface.h"
#include "platform/foundation/URL.h"

#include <mutex>

class KRXImage;

// Fetches a family member's profile picture from the accounts framework, for URLs of the
// "x-zelto-identity-image" scheme whose query names the member (firstName, lastName, email,
// dsid). A running fetch cannot be stopped; its result still reaches the manager.
class GXZeltoIDImageLoadJob final : public pf::Object, public GXImageLoadJobInterface {
public:
    GXZeltoIDImageLoadJob(std::string name, pf::URL url, bool writeImage);

    const std::string& name() const override { return _name; }
    const pf::URL& url() const override { return _url; }
    bool writeImage() const override { return _writeImage; }
    pf::Value output() const override;
    void runForManager(const pf::Ref<GXImageManager>& manager) override;
    // Left empty on the box: a running fetch cannot be stopped; its result still reaches the manager.
    void cancel() override {}

private:
    ~GXZeltoIDImageLoadJob() override;
    void loadImageForManager(const pf::Ref<GXImageManager>& manager);

    mutable std::mutex _lock;
    pf::Ref<KRXImage> _outputImage;
    const bool _writeImage;
    const std::string _name;
    const pf::URL _url;
};
