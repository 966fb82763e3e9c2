#pragma once

#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControl.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXCoverArtPreviewControl;
class GXMediaPlayer;
class GXTextControl;
class GXVideoChapterProvider;
class GXWaitPromptControl;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Posted (object: none) when a choice in the picker is done; the playback screen then closes it.
inline constexpr const char* GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification =
    "GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification";
// In its user info, YES while a speaker switch is still under way: playback stays paused.
inline constexpr const char* kGXChapterSubtitleAudioPickerControlSelectionFinalizedShouldRemainPaused =
    "kGXChapterSubtitleAudioPickerControlSelectionFinalizedShouldRemainPaused";

// The panel over a paused video with up to four tabs, chapters, subtitles, audio tracks and
// speakers, beside a large picture of the video. A choice goes to the player at once, a language
// becomes the user's default, and the picker announces that it is done. Main thread.
class GXChapterSubtitleAudioPickerControl : public GXControl, public GXTabControlDelegate {
public:
    enum TabIdentifier : int64_t { kChaptersTab = 0, kSubtitlesTab = 1, kAudioTab = 2, kSpeakersTab = 3 };
    // A speaker that has not answered by then counts as failed.
    static constexpr double kSpeakerSelectionTimeout = 10.0;

    GXChapterSubtitleAudioPickerControl();
    static pf::Ref<GXChapterSubtitleAudioPickerControl> controlWithPlayer(pf::Ref<GXMediaPlayer> player);

    void setPlayer(pf::Ref<GXMediaPlayer> player);
    GXMediaPlayer* player() const { return _player.get(); }
    void orderOut();

    // What tests and the playback screen look at.
    GXControl* csaPicker() const { return _csaPicker.get(); }
    GXTabControl* tabControl() const { return _tabControl.get(); }
    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXCoverArtPreviewControl* preview() const { return _preview.get(); }
    GXControl* currentContentControl() const { return _currentContentControl.get(); }
    GXWaitPromptControl* spinner() const { return _spinner.get(); }
    GXTextControl* subtitleExplanatoryTextControl() const { return _subtitleExplanatoryTextcontrol.get(); }
    GXVideoChapterProvider* chapterProvider() const { return _chapterProvider.get(); }
    bool playbackShouldRemainPaused() const { return _playbackShouldRemainPaused; }
    int64_t selectedTabIdentifier() const;

    void controlWasActivated() override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;

    // GXTabControlDelegate
    // Left empty on the box: the picker changes its list only once a tab is selected.
    void tabControlWillSelectTabItem(GXTabControl&, GXTabControlItem&) override {}
    void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    // Left empty on the box: the picker makes its tabs once and never changes them.
    void tabControlDidChangeNumberOfTabItems(GXTabControl&) override {}

protected:
    ~GXChapterSubtitleAudioPickerControl() override;

private:
    void _createCSAPicker();
    void rebuildTabs();
    GXVideoChapterProvider& chapterProviderMadeNow(bool* madeNow);
    void setContent(pf::Ref<GXControl> content);
    void _loadChapters();
    void _loadTextualChapterList();
    void _loadGraphicalChapterList();
    void _loadSubtitleList();
    void _loadAudioList();
    void _loadSpeakersList();
    void removeSubtitleNote();
    pf::Ref<pf::Object> _swizzleSubtitleOptionToAutoIfNecessaryAvailableOptions(
        const pf::Ref<pf::Object>& selection, const std::vector<pf::Ref<pf::Object>>& options) const;
    bool _setChapter(GXControl& control);
    bool _setSubtitleOption(GXControl& control);
    bool _setAudioOption(GXControl& control);
    bool _selectSpeaker(GXControl& control);
    void _speakerWasSelected(pf::Notification* notification);
    void _speakerSelectionTimedOut(pf::Timer* timer);
    void stopWaitingForSpeaker();
    void _animatePreviewBackToScreenshot();
    void _subtitleOptionsChanged(pf::Notification* notification);
    void _selectedSubtitleOptionChanged(pf::Notification* notification);
    void _setSubtitleListNeedsReload();
    void _selectedAudioOptionChanged(pf::Notification* notification);
    void _speakerListChanged(pf::Notification* notification);
    void _saylineToggled(pf::Notification* notification);

    pf::Ref<GXVideoChapterProvider> _chapterProvider;
    pf::Ref<GXCoverArtPreviewControl> _preview;
    pf::Ref<GXControl> _csaPicker;
    pf::Ref<GXTabControl> _tabControl;
    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXMediaPlayer> _player;
    pf::Ref<GXControl> _currentContentControl;
    pf::Ref<GXWaitPromptControl> _spinner;
    pf::Ref<GXTextControl> _subtitleExplanatoryTextcontrol;
    pf::Ref<pf::Timer> _speakerSelectionTimer;
    bool _controlWasActivated = false;
    bool _controlWasDeactivated = false;
    bool _playbackShouldRemainPaused = false;
    bool _subtitleListNeedsReload = false;
};
