#pragma once

#include "platform/base/Date.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class CloudAlbum;
class CloudAlbumAssetCollection;
class CloudComment;
class Error;
class SystemAccount;
}  // namespace pf
class KRXHalvernSharedZFAccessObject;

// One shared album: the user's own, one subscribed to, or an invitation.
class KRXHalvernSharedFotorill final : public KRXDataCollection {
public:
    // Counts, the invitation's e-mail address and name, the subscribers and whether the album
    // has news stored; on the access object's queue.
    static pf::Ref<KRXHalvernSharedFotorill> collectionWithDataClientAlbumAccessObject(
        const pf::Ref<KRXDataClient>& dataClient, const pf::Ref<pf::CloudAlbum>& album,
        KRXHalvernSharedZFAccessObject* accessObject);
    // The collection-type constant of the album's relationship state; null for an unknown state.
    static pf::Value collectionTypeForAlbum(const pf::CloudAlbum* album);
    // Owned or subscribed.
    static bool isViewableAlbum(const pf::CloudAlbum* album);

    KRXHalvernSharedFotorill(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<pf::CloudAlbum> album,
                             pf::Ref<pf::SystemAccount> zeltoAccount);

    const pf::Ref<pf::CloudAlbum>& album() const { return _album; }
    const pf::Ref<pf::SystemAccount>& zeltoAccount() const { return _zeltoAccount; }

protected:
    ~KRXHalvernSharedFotorill() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXHalvernSharedFotorill"; }

private:
    const pf::Ref<pf::CloudAlbum> _album;
    const pf::Ref<pf::SystemAccount> _zeltoAccount;
};

// One photo or video of a shared album with its caption, comments and likes.
class KRXHalvernSharedFotorillItem final : public KRXDataItem {
public:
    using MediaURLHandler = std::function<void(std::optional<std::string> url, pf::Ref<pf::Error> error)>;
    // The most people listed as liking an item.
    static constexpr size_t kMaximumLikers = 6;

    // With the caption, comments, likes, last read comment and news stored; on the access
    // object's queue.
    static pf::Ref<KRXHalvernSharedFotorillItem> itemWithDataClientAssetAccessObject(
        const pf::Ref<KRXDataClient>& dataClient, const pf::Ref<pf::CloudAlbumAssetCollection>& asset,
        KRXHalvernSharedZFAccessObject* accessObject);

    // Null without a comment.
    static pf::Value _commentDictionaryFromAlbumComment(const pf::CloudComment* comment);
    static pf::Value _userDictionaryFromAlbumComment(const pf::CloudComment* comment);
    // The id of the last comment, in order, not later than the date; null when the first already is.
    static pf::Value _commentGUIDForLastViewedCommentDateComments(const pf::Date& date,
                                                                 const std::vector<pf::Ref<pf::CloudComment>>& comments);

    KRXHalvernSharedFotorillItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<pf::CloudAlbumAssetCollection> asset,
                                 pf::Ref<pf::SystemAccount> zeltoAccount);

    const pf::Ref<pf::CloudAlbumAssetCollection>& asset() const { return _asset; }
    const pf::Ref<pf::SystemAccount>& zeltoAccount() const { return _zeltoAccount; }
    bool isVideo() const;

    // Asks the access object for the playback URL of the video file this item would play; on
    // the access object's queue. The handler (may be null) gets the answer unchanged.
    void resolveMediaURLWithAccessObjectCompletionHandler(KRXHalvernSharedZFAccessObject* accessObject,
                                                          MediaURLHandler handler) const;

protected:
    ~KRXHalvernSharedFotorillItem() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXHalvernSharedFotorillItem"; }

private:
    const pf::Ref<pf::CloudAlbumAssetCollection> _asset;
    const pf::Ref<pf::SystemAccount> _zeltoAccount;
};
