#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXEventChapter;
class KRXFeedEventGroupElementInterface;

// A named, ordered set of event chapters of a live broadcast, made from a channel page's event
// group or from its dictionary form. Fixed at creation (its owner replaces the whole group when it
// reloads it), so it may be built on one thread and read on another; only refreshURL changes.
class GXChapterGroup final : public pf::Object {
public:
    explicit GXChapterGroup(pf::IRef<KRXFeedEventGroupElementInterface> feedElement);
    // The group name is the dictionary's "title".
    explicit GXChapterGroup(const pf::Value& feedDictionary);
    GXChapterGroup(std::optional<std::string> groupName, const pf::Value& feedDictionary);

    const std::optional<std::string>& groupName() const { return _groupName; }
    // By start date; nullopt when no event made a chapter.
    const std::optional<std::vector<pf::Ref<GXEventChapter>>>& chapters() const { return _chapters; }
    int32_t chapterCount() const { return _chapters ? int32_t(_chapters->size()) : 0; }
    // How often the owner reloads the group; 0 never.
    uint32_t refreshIntervalInSeconds() const { return _refreshIntervalInSeconds; }
    std::optional<std::string> refreshURL() const;
    void setRefreshURL(std::optional<std::string> url);
    const std::optional<pf::Date>& startDate() const { return _startDate; }
    bool showChapterMarkers() const { return _showChapterMarkers; }
    bool showDescriptionOnChapterSkip() const { return _showDescriptionOnChapterSkip; }
    const pf::IRef<KRXFeedEventGroupElementInterface>& feedElement() const { return _feedElement; }
    const pf::Value& feedDictionary() const { return _feedDictionary; }

private:
    ~GXChapterGroup() override;

    std::optional<std::string> _groupName;
    std::optional<std::vector<pf::Ref<GXEventChapter>>> _chapters;
    uint32_t _refreshIntervalInSeconds = 0;
    mutable std::mutex _refreshURLLock;
    std::optional<std::string> _refreshURL;
    std::optional<pf::Date> _startDate;
    bool _showChapterMarkers = true;
    bool _showDescriptionOnChapterSkip = true;
    const pf::IRef<KRXFeedEventGroupElementInterface> _feedElement;
    const pf::Ref<pf::Object> _feedDocument;
    const pf::Value _feedDictionary;
};
