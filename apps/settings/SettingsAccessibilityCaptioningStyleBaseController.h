#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <string>

class GXMediaMenuView;
class GXMenuItem;
class SettingsCaptionSubtitlePreviewView;
namespace pf {
class Notification;
}

// The base of the caption style screens: a list titled with the screen's title beside a live
// caption preview, for one caption-style profile. The list follows every change of the caption
// styles while the screen is on top, the preview every change of the caption renderer (a burst
// of them gives one refresh), and both catch up when the screen is on top again. Main thread.
class SettingsAccessibilityCaptioningStyleBaseController : public GXViewController,
                                                           public GXListViewDataSource,
                                                           public GXListViewDelegate {
public:
    // The renderer's notices that come closer together than this give one refresh.
    static constexpr double kPreviewRefreshDelay = 0.01;

    SettingsAccessibilityCaptioningStyleBaseController(const std::string& title, const std::string& profileID);

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const std::string& profileID() const { return _profileID; }
    // An empty identifier keeps the present one.
    void setProfileID(const std::string& profileID);

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    SettingsCaptionSubtitlePreviewView* previewView() const { return _preview.get(); }
    GXListView* list() const;

    // Reloads the list; screens re-read their values first.
    virtual void _reloadList();
    // Refreshes the caption preview, then the list.
    void _reload();
    void _refreshCaptionPreview();
    void _refreshCaptionPreviewIfActive();
    // Whether the styling of the video wins over the attribute this screen edits.
    virtual bool _videoOverridesStyle() { return false; }
    pf::Ref<GXMenuItem> _videoOverridesStyleMenuItem();
    // Whether the screen is the one on top.
    bool isActiveScreen() const;
    // How many preview refreshes ran, for tests of the coalescing.
    int previewRefreshCount() const { return _previewRefreshCount; }

    void wasExhumed() override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsAccessibilityCaptioningStyleBaseController() override;

private:
    void _stylesChanged(pf::Notification* notification);
    void _subtitleRendererFormattingChanged(pf::Notification* notification);

    std::string _title;
    std::string _profileID;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<SettingsCaptionSubtitlePreviewView> _preview;
    // Bumped by every renderer notice; a delayed refresh runs only if no later notice came.
    uint64_t _pendingRefresh = 0;
    int _previewRefreshCount = 0;
};
