#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <optional>
#include <string>

class GXMediaMenuView;
class SettingsCaptionSubtitlePreviewView;
class SettingsPreviewView;
namespace pf {
class Notification;
}

// The Accessibility screen of the General settings: the screen reader, its speech rate and pitch
// change, the accessibility menu and video descriptions, then closed captions and the caption
// style. Every value is read from its owner when its row is made and written back at once; the
// list follows changes made elsewhere. The pane explains the focused switch or shows a caption
// sample in the current style. Main thread.
class SettingsAccessibilityController final : public GXViewController,
                                              public GXListViewDataSource,
                                              public GXListViewDelegate {
public:
    static constexpr const char* kClassName = "SettingsAccessibilityController";
    enum Section : int32_t { kReaderSection = 0, kCaptionsSection = 1 };
    enum ReaderRow : int32_t { kReaderRow = 0, kSpeechRateRow = 1, kPitchRow = 2, kOptionsMenuRow = 3, kVideoDescriptionsRow = 4 };
    enum CaptionsRow : int32_t { kCaptionsAndSDHRow = 0, kCaptionStyleRow = 1 };

    SettingsAccessibilityController();
    // Registers the screen (SettingsScreens) and gives General its picture; start-up calls it.
    static void registerScreen();
    // The accessibility picture on a preview pane.
    static void setAccessibilityImage(SettingsPreviewView& preview);
    // The rate after `rate`: slow, medium, fast, very fast, very slow, then slow again; a rate
    // outside them stays as it is.
    static int32_t nextSpeechRate(int32_t rate);

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    SettingsCaptionSubtitlePreviewView* previewView() const { return _preview.get(); }
    GXListView* list() const;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

private:
    ~SettingsAccessibilityController() override;
    void _saylineChanged(pf::Notification* notification);
    void _subtitleSettingsChanged(pf::Notification* notification);
    void _videoDescriptionSettingsChanged(pf::Notification* notification);
    // Whether the selection changed something and the list is to be read again.
    bool selectReaderRow(int32_t row);

    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<SettingsCaptionSubtitlePreviewView> _preview;
};
