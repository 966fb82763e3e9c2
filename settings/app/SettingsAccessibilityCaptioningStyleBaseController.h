#pragma once

#include "ui/core/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <string>

class GXMediaMenuView;
class SettingsPreviewView;

// The base of the caption style screens: a list titled with the screen's title beside a preview
// pane, for one caption-style profile. The screen reloads itself whenever it is on top again, as
// an editor it opened may have changed the styles. Main thread.
class SettingsAccessibilityCaptioningStyleBaseController : public GXViewController,
                                                           public GXListViewDataSource,
                                                           public GXListViewDelegate {
public:
    SettingsAccessibilityCaptioningStyleBaseController(const std::string& title, const std::string& profileID);

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const std::string& profileID() const { return _profileID; }
    // An empty identifier keeps the present one.
    void setProfileID(const std::string& profileID);

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    GXListView* list() const;

    // Reloads the list.
    virtual void _reloadList();
    // Refreshes the caption preview, then the list.
    void _reload();
    void wasExhumed() override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsAccessibilityCaptioningStyleBaseController() override;

private:
    std::string _title;
    std::string _profileID;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<SettingsPreviewView> _preview;
};
