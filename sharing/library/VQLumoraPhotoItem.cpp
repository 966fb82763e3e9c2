#include "sharing/library/VQLumoraPhotoItem.h"

#include "media/images/GXImageManager.h"
#include "mediacore/library/LMPhotoDatabase.h"
#include "platform/base/Format.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataClient.h"
#include "sharing/library/VQPhotoMediaContext.h"

namespace {

// Photo databases count seconds from 1 January 1904.
constexpr double kSecondsFrom1904To1970 = 2082844800.0;

pf::Value faceValue(const LMPhotoFaceArea& face) {
    return pf::Value::dictionary(
        {{kKRXDataPropertyFaceAlbumID, int64_t(int32_t(face.faceAlbumID))},
         {kKRXDataPropertyFaceRect, pf::Value::dictionary({{"X", double(face.x)},
                                                           {"Y", double(face.y)},
                                                           {"Width", double(face.width)},
                                                           {"Height", double(face.height)}})}});
}

// The computer's own URL of the video, through its library client; none without one.
pf::Value playbackURL(const KRXDataObject& item, uint32_t imageID) {
    auto client = item.dataClient();
    auto server = client ? client->dataServer() : nullptr;
    if (!server || server->serverType() != kKRXDataServerTypeLibrary) return {};
    auto library = pf::dynamicCast<KRXLNSDataClient>(server->dataClientOfType(2));
    std::string url = library ? library->playbackURLWithItemID(imageID) : std::string();
    return url.empty() ? pf::Value() : pf::Value(url);
}

}  // namespace

VQLumoraPhotoItem::VQLumoraPhotoItem(const pf::Ref<KRXDataClient>& client, pf::Ref<VQPhotoMediaContext> context)
    : KRXDataItem(client), _context(std::move(context)) {
    setValueWithoutTransactionForProperty(pf::Value(_context), kKRXDataPropertyContext);
}

pf::Value VQLumoraPhotoItem::concreteValueForProperty(const std::string& property) const {
    const LMPhotoImage* image = _context->image();
    if (!image) return {};
    if (property == kKRXDataPropertyID || property == kKRXDataPropertyArtworkIdentifier)
        return pf::format("%lu_%lu", (unsigned long)image->imageID, (unsigned long)image->artworkRevision);
    if (property == kKRXDataPropertyPhotoRecordID) return pf::format("%lu", (unsigned long)image->imageID);
    if (property == kKRXDataPropertyDateCreated) {
        if (image->creationDate == 0) return {};
        return pf::Date::dateWithTimeIntervalSince1970(double(image->creationDate) - kSecondsFrom1904To1970);
    }
    if (property == kKRXDataPropertyFaces) {
        pf::Value faces = pf::Value::array();
        for (const LMPhotoFaceArea* face = image->faceAreas; face; face = face->next) faces.append(faceValue(*face));
        return faces;
    }
    // The image record carries no separate video flag: a duration is what makes a video.
    const bool video = image->duration != 0;
    if (property == kKRXDataPropertyMediaType)
        return pf::Value(pf::Ref<pf::Object>(video ? kKRXDataTypeMovie : kKRXDataTypePhoto));
    if (property == kKRXDataPropertyMediaItemPlaybackURL) return video ? playbackURL(*this, image->imageID) : pf::Value();
    if (property == kKRXDataPropertyDuration) return video ? pf::Value(int64_t(image->duration)) : pf::Value();
    if (property == kKRXDataPropertyImageManager) return pf::Value(GXImageManager::generalPurposeManager());
    return {};
}
