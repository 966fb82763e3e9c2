#pragma once

#include "channels/screens/KRXImageLoader.h"

namespace pf {
class Bundle;
}

// A picture of a resource bundle by name and type; no bundle means the primary resource bundle.
class KRXResourceImageRequest final : public pf::Object {
public:
    KRXResourceImageRequest(std::string name, std::string ext, pf::Ref<pf::Bundle> bundle);
    const std::string& name() const { return _name; }
    const std::string& ext() const { return _ext; }
    const pf::Ref<pf::Bundle>& bundle() const { return _bundle; }

private:
    ~KRXResourceImageRequest() override;
    const std::string _name;
    const std::string _ext;
    const pf::Ref<pf::Bundle> _bundle;
};

// Loads resource pictures at once, on the calling thread, whatever size is asked.
class KRXResourceImageLoader final : public pf::Object, public KRXImageLoader {
public:
    static pf::Ref<KRXResourceImageLoader> sharedInstance();

    std::optional<std::string> imageKeyForObject(const pf::Value& object) override;
    // A missing picture gives the status-code error -50.
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion) override;
    void cancelLoad(const pf::Ref<pf::Object>&) override {}

    KRXResourceImageLoader() = default;

private:
    ~KRXResourceImageLoader() override = default;
};
