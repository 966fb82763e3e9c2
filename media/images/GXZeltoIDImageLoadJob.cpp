#include "media/images/GXZeltoIDImageLoadJob.h"

#include "media/images/GXImageManager.h"
#include "platform/accounts/ProfilePictureStore.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <charconv>

namespace {

int64_t personIDFromText(const std::string& text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

double pictureDiameter() {
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    return settings && settings->resourceDisplayHeight() == "1080" ? 178 : 118;
}

}  // namespace

GXZeltoIDImageLoadJob::GXZeltoIDImageLoadJob(std::string name, pf::URL url, bool writeImage)
    : _writeImage(writeImage), _name(std::move(name)), _url(std::move(url)) {}

GXZeltoIDImageLoadJob::~GXZeltoIDImageLoadJob() = default;

pf::Value GXZeltoIDImageLoadJob::output() const {
    std::lock_guard lock(_lock);
    return _outputImage ? pf::Value(_outputImage) : pf::Value();
}

void GXZeltoIDImageLoadJob::runForManager(const pf::Ref<GXImageManager>& manager) {
    pf::Weak<GXZeltoIDImageLoadJob> weak(this);
    pf::DispatchQueue::global()->async([weak, manager] {
        if (pf::Ref<GXZeltoIDImageLoadJob> job = weak.strongRef()) job->loadImageForManager(manager);
    });
}

void GXZeltoIDImageLoadJob::loadImageForManager(const pf::Ref<GXImageManager>& manager) {
    pf::Value query = _url.decodedQueryParameters();
    auto field = [&query](const char* key) {
        const pf::Value& value = query.objectForKey(key);
        return value.isString() ? value.stringValue() : std::string();
    };
    pf::FamilyMember member{field("firstName"), field("lastName"), field("email"),
                            personIDFromText(field("dsid"))};
    pf::Ref<pf::ProfilePictureStore> store = pf::ProfilePictureStore::create();
    if (!store) {
        // Without a store no answer would ever come; the views waiting on the id are told now.
        manager->imageLoadFailed(*this);
        return;
    }
    pf::Ref<GXZeltoIDImageLoadJob> job(this);
    store->fetchProfilePictureForFamilyMember(
        member, pictureDiameter(), 0, [job, manager](pf::Ref<pf::Image> picture, pf::Ref<pf::Error> error) {
            pf::Ref<KRXImage> image = KRXImage::imageWithCGImageRefPreserveAlpha(picture, true);
            if (image) {
                {
                    std::lock_guard lock(job->_lock);
                    job->_outputImage = image;
                }
                manager->imageLoadSucceeded(*job);
                return;
            }
            _KRXLog(3, kKRXSystemLog, "GXZeltoIDImageLoadJob failed: %@", error);
            manager->imageLoadFailed(*job);
        });
}
