#pragma once

#include "ui/core/controls/GXControl.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

class GXHeaderControl;
class GXListControl;
class GXProvider;
class KRXImage;

namespace pf {
class Notification;
class Timer;
}  // namespace pf

// A ready-made page: a provider-fed list on the right, a header above it, and on the left the
// preview of the selected datum, replaced a moment after the list stops scrolling. Factories tell
// the two requesters apart: for the list they make a row, for this control a preview.
class GXMediaListControl : public GXControl {
public:
    GXMediaListControl();
    static pf::Ref<GXMediaListControl> mediaListControl();

    GXListControl* list() const { return _list.get(); }
    GXControl* preview() const { return _preview.get(); }
    GXHeaderControl* header() const { return _header.get(); }

    void setListProviders(std::vector<pf::IRef<GXProvider>> providers);
    const std::vector<pf::IRef<GXProvider>>& listProviders() const;
    GXControl* listProviderRequester() const;

    // Ignored while a title image is set.
    void setTitle(const std::string& title);
    void setSubtitle(const std::string& subtitle);
    std::string title() const;
    std::string subtitle() const;
    // An image clears the title and subtitle; none lets titles take effect again.
    void setTitleImage(pf::Ref<KRXImage> image);
    KRXImage* titleImage() const;

    void setSelection(int64_t index);
    int64_t selection() const;
    int32_t itemCount() const;
    void reload();
    void updatePreview();
    // With this set a preview once made stays while the selection changes.
    bool shareItemArtwork() const { return _shareItemArtwork.load(); }
    void setShareItemArtwork(bool share) { _shareItemArtwork.store(share); }
    float previewDelay() const { return _previewDelay; }
    void setPreviewDelay(float seconds) { _previewDelay = seconds; }

    std::string accessibilityLabel() const override;
    // The reader reads the selected item's preview after the row.
    std::string accessibilityScreenContent() const override;
    void layoutSubcontrols() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~GXMediaListControl() override;
    // Whether the page has the plain header; a subclass with a header of its own answers false.
    virtual bool _wantsHeader() const { return true; }

private:
    void ensureHeader();
    void cancelPreviewTimer();
    void _listScrollWillStart(pf::Notification*);
    void _listScrollWillStop(pf::Notification*);

    pf::Ref<GXListControl> _list;
    pf::Ref<GXControl> _preview;
    float _previewDelay;
    pf::Ref<pf::Timer> _previewDelayTimer;
    std::atomic<bool> _shareItemArtwork{false};
    pf::Ref<GXHeaderControl> _header;
    bool _headerChecked = false;
};
