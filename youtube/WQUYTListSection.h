#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class GXControl;
class WQUYTAssetsInfo;
class WQUYTListDataSourceAspect;
namespace pf {
class Error;
}

// One section of a channel list. Its resources (a feed spec) answer "title" and the texts of the
// more row by property name; sections without resources answer nothing.
class WQUYTListSection : public pf::Object {
public:
    bool shouldDisplaySectionDivderHint() const { return _shouldDisplaySectionDivderHint; }
    void setShouldDisplaySectionDivderHint(bool hint) { _shouldDisplaySectionDivderHint = hint; }
    const pf::Ref<pf::Object>& resources() const { return _resources; }
    void setResources(pf::Ref<pf::Object> resources) { _resources = std::move(resources); }
    // The resources' text for the key; null when there are none or they do not answer it.
    pf::Value resourceForKey(const std::string& key) const;

protected:
    ~WQUYTListSection() override = default;

private:
    bool _shouldDisplaySectionDivderHint = false;
    pf::Ref<pf::Object> _resources;
};

// A section whose rows its handler makes up.
class WQUYTCustomListSection final : public WQUYTListSection {
public:
    explicit WQUYTCustomListSection(uint32_t numberOfItems = 0) : _numberOfItems(numberOfItems) {}
    uint32_t numberOfItems() const { return _numberOfItems; }
    void setNumberOfItems(uint32_t count) { _numberOfItems = count; }

private:
    uint32_t _numberOfItems;
};

// A section showing the assets of an assets info, one row each, which may load further pages.
class WQUYTAssetsListSection final : public WQUYTListSection {
public:
    const pf::Ref<WQUYTAssetsInfo>& assetsInfo() const { return _assetsInfo; }
    void setAssetsInfo(pf::Ref<WQUYTAssetsInfo> info);
    bool requestsPageLoad() const { return _requestsPageLoad; }
    void setRequestsPageLoad(bool requests) { _requestsPageLoad = requests; }
    bool treatAsPlaylist() const { return _treatAsPlaylist; }
    void setTreatAsPlaylist(bool treat) { _treatAsPlaylist = treat; }

private:
    ~WQUYTAssetsListSection() override;

    pf::Ref<WQUYTAssetsInfo> _assetsInfo;
    bool _requestsPageLoad = false;
    bool _treatAsPlaylist = false;
};

// What handles the rows of one section. Only the row and its selection must be answered; the
// defaults say "nothing to add".
class WQUYTListSectionHandling {
public:
    virtual pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) = 0;
    // Answers whether the selection was handled; a handler waiting for data answers NO and sets
    // *deferred, and later resolves the row on the aspect.
    virtual bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) = 0;
    virtual std::optional<std::string> itemIDForIndex(const pf::IndexPath&) { return std::nullopt; }
    virtual std::optional<float> itemHeightForIndex(const pf::IndexPath&) { return std::nullopt; }
    // No control and *deferred left NO: the default preview shows.
    virtual pf::Ref<GXControl> previewForIndexDefer(const pf::IndexPath&, bool* deferred);
    virtual bool isItemPlayableAtIndex(const pf::IndexPath&) { return false; }
    virtual void moreAssetsAvailableForSection(WQUYTAssetsInfo*, int32_t) {}
    // YES when the handler told the user of the failure itself.
    virtual bool moreAssetsFailedForSection(const pf::Error*, int32_t) { return false; }

protected:
    ~WQUYTListSectionHandling() = default;
};
