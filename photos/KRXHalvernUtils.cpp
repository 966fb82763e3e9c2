#include "photos/KRXHalvernUtils.h"

#include "platform/base/Format.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <vector>

namespace {

uint32_t gCommentInstructionsLeft = 0;

std::string joined(const std::vector<std::string>& names, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < names.size(); ++i) {
        if (i) text += ", ";
        text += names[i];
    }
    return text;
}

bool isTrue(const pf::Value& value) { return value.isNumber() && value.boolValue(); }

}  // namespace

std::string KRXHalvernUtils::likeButtonTitleForItem(const KRXDataObject* item) {
    if (!item) return localizedStoreString("FotorillLikeTitle");
    const bool liked = isTrue(item->valueForProperty(kKRXDataPropertyLiked));
    const int64_t n = item->valueForProperty(kKRXDataPropertyLikesCount).intValue();
    std::vector<std::string> names;
    for (const pf::Value& user : item->valueForProperty(kKRXDataPropertyUsersWhoLikeThisItem).arrayValue()) {
        const pf::Value& name = user.objectForKey(kKRXDataPropertyFullName);
        if (name.isString()) names.push_back(name.stringValue());
    }
    const int64_t m = int64_t(names.size());
    // The count includes the user's own like, which the names leave out.
    const int64_t others = liked ? n - 1 : n;
    const bool allNamed = others == m;
    const char* key;
    if (liked)
        key = n == 2 ? "FotorillYouAndOneMoreLikeTitle"
              : n == 1 ? "FotorillYouLikeTitle"
              : allNamed ? "FotorillYouAndOthersLikeTitle"
                         : "FotorillYouOthersAndMoreLikeTitle";
    else
        key = n == 1 ? "FotorillLikeAndOneLikeTitle"
              : n == 0 ? "FotorillLikeTitle"
              : allNamed ? "FotorillLikeAndOthersLikeTitle"
                         : "FotorillLikeAndOthersWithMoreLikeTitle";
    const std::string format = localizedStoreString(key);
    if (allNamed && m > 1) return pf::format(format, joined(names, size_t(m - 1)), names.back());
    return pf::format(format, joined(names, names.size()), others - m);
}

std::optional<std::string> KRXHalvernUtils::detailedTextForStream(const KRXDataObject* collection) {
    if (!collection) return std::nullopt;
    const std::string type = collection->valueForProperty(kKRXDataPropertyFotorillCollectionType).stringValue();
    const pf::Value subscriberList = collection->valueForProperty(kKRXDataPropertyFotorillSubscribers);
    std::vector<std::string> subscribers;
    for (const pf::Value& entry : subscriberList.arrayValue()) subscribers.push_back(entry.stringValue());
    const int64_t count = int64_t(subscribers.size());
    if (type == kKRXDataPropertyFotorillSharedCollectionType) {
        if (count == 0) return localizedStoreString("FotorillNoSubscriberDescription");
        if (count == 1) return pf::format(localizedStoreString("FotorillSingleSubscriberDescription"), subscribers[0], int64_t(0));
        if (count == 2)
            return pf::format(localizedStoreString("FotorillMultipleSubscribersDescriptionSingular"), subscribers[0], subscribers[1]);
        return pf::format(localizedStoreString("FotorillMultipleSubscribersDescriptionPlural"), subscribers[0], count - 1);
    }
    if (type == kKRXDataPropertyFotorillSubscribedCollectionType) {
        const std::string owner = collection->valueForProperty(kKRXDataPropertyFullName).stringValue();
        if (count <= 1) return pf::format(localizedStoreString("FotorillSubscribedDescriptionFormat"), owner);
        if (count == 2) return pf::format(localizedStoreString("FotorillSubscribedDescriptionOneOtherFormat"), owner);
        return pf::format(localizedStoreString("FotorillSubscribedDescriptionNOthersFormat"), owner, count - 1);
    }
    auto primary = collection->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataObject>();
    if (!primary) return localizedStoreString("NoPhotosInAlbumMessage");
    const pf::Value created = primary->valueForProperty(kKRXDataPropertyDateCreated);
    if (!created.isDate()) return std::nullopt;
    return pf::format(localizedStoreString("FotorillDateFormat"), stringForGeneralDisplay(created.dateValue()),
                      stringForDisplayingTime12H(created.dateValue()));
}

void KRXHalvernUtils::setCommentsScreenTransitionInstructionsDisplayCount(uint32_t count) { gCommentInstructionsLeft = count; }

bool KRXHalvernUtils::decrementCommentsScreenTransitionInstructionsDisplayCount() {
    if (gCommentInstructionsLeft == 0) return false;
    --gCommentInstructionsLeft;
    return true;
}
