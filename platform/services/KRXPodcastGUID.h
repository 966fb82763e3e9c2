#pragma once

#include "platform/base/Object.h"

#include <string>

// Names one podcast episode across feeds: the GUID its feed gives it and the URL of its media.
// Two compare equal when both parts do.
class KRXPodcastGUID final : public pf::Object {
public:
    KRXPodcastGUID(std::string guid, std::string episodeURL);

    const std::string& guid() const { return _guid; }
    const std::string& episodeURL() const { return _episodeURL; }

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    ~KRXPodcastGUID() override;
    const std::string _guid;
    const std::string _episodeURL;
};
