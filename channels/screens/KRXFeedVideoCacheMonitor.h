#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

class GXMenuItem;
class GXPosterControl;
namespace pf {
class AttributedString;
class Notification;
}  // namespace pf

// Keeps a menu row's or a poster's text in step with the video cache: while the video the item
// stands for is downloading and cannot play yet, the item shows the loading text instead of its
// own. The item owns its monitor (the factory attaches it with attachToControl); the monitor
// holds the item weakly. Main thread only.
class KRXFeedVideoCacheMonitor final : public pf::Object {
public:
    // Null when the item is null or the identifier list is empty. A poster's own title and title
    // visibility are remembered first; both forms then apply the current state once.
    static pf::Ref<KRXFeedVideoCacheMonitor> initWithMenuItemAssetIDs(GXMenuItem* menuItem,
                                                                      std::vector<std::string> assetIDs);
    static pf::Ref<KRXFeedVideoCacheMonitor> initWithPosterAssetIDs(GXPosterControl* poster,
                                                                    std::vector<std::string> assetIDs);

    // The identifiers of a page dictionary's "video-cache-monitor" {"asset-ids": […]}; empty when
    // it names none (non-string entries are skipped).
    static std::vector<std::string> assetIDsOfDictionary(const pf::Value& data);

    // Ties the monitor to the control so that it lives exactly as long as the control.
    void attachToControl();

    pf::Ref<GXMenuItem> menuItem() const;
    pf::Ref<GXPosterControl> poster() const;
    const std::vector<std::string>& assetIDs() const { return _assetIDs; }

    // Whether one of the identifiers is the item the cache is loading, not yet playable.
    bool _assetWithAssetIDIsLoading() const;
    void _updateMenuItemText();
    void _updatePosterText();

    // The attachment key on the watched control.
    static constexpr const char* kAttachmentKey = "KRXFeedVideoCacheMonitor";

protected:
    ~KRXFeedVideoCacheMonitor() override;

public:
    // Through the two makers above.
    explicit KRXFeedVideoCacheMonitor(std::vector<std::string> assetIDs);

private:
    void startObserving(const pf::Object* item);
    void _cacheManagerStateChanged(pf::Notification* notification);
    void _itemUpdated(pf::Notification* notification);
    void applyState();

    pf::Weak<GXMenuItem> _menuItem;
    pf::Weak<GXPosterControl> _poster;
    std::vector<std::string> _assetIDs;
    pf::Ref<pf::AttributedString> _posterOriginalText;
    bool _posterAlwaysShowTitlesOriginal = false;
};
