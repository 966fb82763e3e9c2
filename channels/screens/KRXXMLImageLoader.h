#pragma once

#include "channels/screens/KRXImageLoader.h"

// Loads the thumbnail or preview of XML media assets: files of the shell's own folders on the
// main thread, anything else through the shared URL image loader.
class KRXXMLImageLoader final : public pf::Object, public KRXImageLoader {
public:
    KRXXMLImageLoader() = default;

    std::optional<std::string> imageKeyForObject(const pf::Value& object) override;
    // A refused or unreadable file gives no image and the status-code error -50.
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion) override;
    void cancelLoad(const pf::Ref<pf::Object>& token) override;

private:
    ~KRXXMLImageLoader() override = default;
};
