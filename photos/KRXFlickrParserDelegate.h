#pragma once

#include "media/trailers/GXBaseParserDelegate.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The result of one reply of the photo-sharing service's REST interface, filled while its XML is
// parsed: a service error, a user, photos, photo sets, contacts or the sizes of one photo. An
// entry that lacks what it needs is skipped and the rest of the reply is kept. Filled by one
// thread, then only read.
class KRXFlickrParserDelegate : public GXBaseParserDelegate {
public:
    KRXFlickrParserDelegate();
    static pf::Ref<KRXFlickrParserDelegate> parserDelegate();
    // Parses a reply into a new delegate; none when the document cannot be read.
    static pf::Ref<KRXFlickrParserDelegate> parseReply(const pf::Bytes& data);

    // {"code", "msg"} of the service's err element; null when there was none.
    const pf::Value& errInfo() const { return _errInfo; }
    const std::optional<std::string>& userNSID() const { return _userNSID; }
    const std::optional<std::string>& userRealName() const { return _userRealName; }
    const std::optional<std::string>& userIconServer() const { return _userIconServer; }
    const std::optional<std::string>& userIconFarm() const { return _userIconFarm; }
    int64_t photoCount() const { return _photoCount; }
    // Dictionaries {"id", "secret", "farm", "server"[, "dateTaken"][, "title"]}.
    const std::vector<pf::Value>& photoInfos() const { return _photoInfos; }
    // Dictionaries {"photosetID", "photosCount"[, "title"][, "primaryPhotoInfo"]}.
    const std::vector<pf::Value>& photosetInfos() const { return _photosetInfos; }
    std::vector<pf::Value> photosetInfosAlphabetically() const;
    // Dictionaries {"nsid", "username"}, each when given.
    const std::vector<pf::Value>& contactInfos() const { return _contactInfos; }
    // Size label → {"width", "height", "source"}.
    const std::map<std::string, pf::Value>& photoSizeInfo() const { return _sizes; }

    // The image for showing the photo whole: Original unless it exceeds 1920x1080, else Large,
    // else Medium.
    std::optional<std::string> largeImagePath() const;
    // The image for a target size (the crop flag does not change the choice). When the usual
    // size is not listed, the smallest listed size that covers the target, else the largest.
    std::optional<std::string> imagePathForSizeCrop(pf::Size size, bool crop) const;

protected:
    ~KRXFlickrParserDelegate() override;
    bool performStartSelector(const std::string& selector, const pf::Value& attributes) override;
    bool performEndSelector(const std::string& selector) override;

private:
    void startErrWithAttributes(const pf::Value& attributes);
    void startUserWithAttributes(const pf::Value& attributes);
    void startPersonWithAttributes(const pf::Value& attributes);
    void endRealname();
    void endCount();
    void startPhotosWithAttributes(const pf::Value& attributes);
    void startPhotoWithAttributes(const pf::Value& attributes);
    void startSizeWithAttributes(const pf::Value& attributes);
    void startPhotosetWithAttributes(const pf::Value& attributes);
    void endPhotoset();
    void endTitle();
    void startContactWithAttributes(const pf::Value& attributes);
    std::optional<std::string> sourceOfSize(const std::string& label) const;

    pf::Value _errInfo;
    std::optional<std::string> _userNSID;
    std::optional<std::string> _userRealName;
    std::optional<std::string> _userIconServer;
    std::optional<std::string> _userIconFarm;
    int64_t _photoCount = 0;
    std::vector<pf::Value> _photoInfos;
    std::vector<pf::Value> _photosetInfos;
    bool _photosetOpen = false;
    std::vector<pf::Value> _contactInfos;
    std::map<std::string, pf::Value> _sizes;
};
