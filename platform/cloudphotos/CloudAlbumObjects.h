#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace pf {

class CloudStreamAsset;

// Stand-in for the platform cloud photo framework's album part: the plain records of its
// server-side model. Made by the model; read-only afterwards.

// Relationship states: 0 owned, 1 invitation pending, 2 subscribed, 3 unsubscribed, 4 rejected.
class CloudAlbum final : public Object {
public:
    std::string GUID;
    std::string name;
    int relationshipState = 0;
    bool hasMultipleContributors = false;
    std::string invitationEmail;
    std::string fullName;
    std::string description() const override { return GUID; }

private:
    ~CloudAlbum() override = default;
};

class CloudAlbumInvitation final : public Object {
public:
    std::string GUID;
    std::string albumGUID;
    std::string email;
    std::string fullName;

private:
    ~CloudAlbumInvitation() override = default;
};

class CloudAccessControl final : public Object {
public:
    std::string GUID;
    std::string albumGUID;
    std::string personID;
    int state = 0;
    std::string fullName;
    std::string email;

private:
    ~CloudAccessControl() override = default;
};

class CloudComment final : public Object {
public:
    std::string GUID;
    std::string assetCollectionGUID;
    std::string text;
    Date timestamp;
    bool hasTimestamp = true;
    bool isLike = false;
    bool isCaption = false;
    std::string authorPersonID;
    std::string authorFullName;
    // Set on a comment the box adds; the service fills in the full name.
    std::string authorFirstName;
    std::string authorLastName;

private:
    ~CloudComment() override = default;
};

// One photo or video of an album with its renditions, comments and caption.
class CloudAlbumAssetCollection final : public Object {
public:
    // What the collection holds, as `mediaAssetType`.
    static constexpr int kMediaAssetTypePhoto = 0;
    static constexpr int kMediaAssetTypeVideo = 1;

    std::string GUID;
    std::string albumGUID;
    std::vector<Ref<CloudStreamAsset>> assets;
    std::vector<Ref<CloudComment>> comments;
    std::string caption;
    std::vector<std::string> contributors;
    // The metadata the service keeps for the photo or video: when it was made, the batch it was
    // posted in, who posted it and, for a video, its kind of rendition and length.
    std::optional<Date> dateCreated;
    std::string batchGUID;
    std::optional<Date> batchDateCreated;
    std::string contributorPersonID;
    std::string contributorFullName;
    bool isMine = false;
    int mediaAssetType = 0;
    double videoDuration = 0;
    std::string description() const override { return GUID; }

private:
    ~CloudAlbumAssetCollection() override = default;
};

}  // namespace pf
