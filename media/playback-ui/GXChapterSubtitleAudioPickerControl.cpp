/*
 * Builds a tabbed picker for chapters, subtitles, audio and speakers, and applies what is chosen
 * in it. setPlayer decides which tabs exist; selecting one reaches tabControlDidSelectTabItem,
 * which builds that tab's list and places it in _currentContentControl through setContent. Rows
 * and cells call back into the choice handlers, which write to the settings and the player and end
 * in _animatePreviewBackToScreenshot, where the finalized notification is posted. Switching to
 * another speaker ends later, by notification or timeout. Reports from the player or the speaker
 * manager rebuild a list while its tab is selected. The tabs and lists join the view tree at the
 * first controlWasActivated.
 */
#include "media/playback-ui/GXChapterSubtitleAudioPickerControl.h"

#include "media/model/GXChapter.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/playback-ui/GXChapterGridItem.h"
#include "media/playback-ui/GXVideoChapterProvider.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraNotifications.h"
#include "media/player/KRXMelviraProvider.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXSubtitleOption.h"
#include "platform/services/ResolutionNormalization.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <cmath>

namespace {

// Marks the speakers' list, so that _loadSpeakersList can recognise its own list among whatever
// content is showing and reuse it.
constexpr const char* kSpeakerListIdentifier = "ChapterSpeakerList";
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLimitSound = 17;
// The three values of the stored subtitle render mode. Off and automatic go with a cleared default
// language, on goes with a concrete one; _setSubtitleOption keeps the pair in step.
constexpr int64_t kSubtitleRenderModeOff = 0;
constexpr int64_t kSubtitleRenderModeAuto = 1;
constexpr int64_t kSubtitleRenderModeOn = 2;
// In design units, so it goes through GXScaleRectToScreen before use. The picker is 648 high,
// which leaves the strip under 596 for the tabs or the title.
const pf::Rect kContentFrame{0, 0, 550, 596};

pf::Value titleAttributes() { return GXTextAttributesForFontStyle(36, 0, nullptr, 2, 3); }

KRXSettingsFacade& settings() { return *KRXSettingsFacade::sharedInstance(); }

template <typename T> pf::IRef<GXSelectionHandler> handler(T* target, bool (T::*selector)(GXControl&)) {
    return pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithTargetSelector(target, selector));
}

// A list of the picker's content size over the provider.
pf::Ref<GXListControl> listOver(pf::IRef<GXProvider> provider) {
    auto list = pf::make<GXListControl>();
    list->setProvider(std::move(provider));
    list->setFrame(GXScaleRectToScreen(kContentFrame));
    return list;
}

// Two nulls count as the same, one null never equals an option. Otherwise isEqual decides, so a
// track still matches when the player hands out a new object for it.
bool sameOption(const pf::Ref<pf::Object>& a, const pf::Ref<pf::Object>& b) {
    if (a.get() == b.get()) return true;
    return a && b && a->isEqual(*b);
}

}  // namespace

// Making and keeping.

GXChapterSubtitleAudioPickerControl::GXChapterSubtitleAudioPickerControl() {
    // Takes no focus until controlWasActivated puts the tabs and lists into the view tree.
    setAcceptsFocus(false);
    _preview = pf::make<GXCoverArtPreviewControl>();
    addSubview(_preview);
    _createCSAPicker();
    // Speaker discovery runs as long as the picker lives; the destructor turns it off again, so
    // the two calls must stay paired.
    if (KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared()) speakers->setDiscoveryActiveForVisibleList(true);
    auto center = pf::NotificationCenter::defaultCenter();
    // These two observers are tied to no sender and stay for the picker's whole life, whereas the
    // player's are swapped in setPlayer.
    center->addObserverSelectorNameObject(this, &GXChapterSubtitleAudioPickerControl::_speakerListChanged,
                                          KRXMelviraSpeakerUpdateNotification, nullptr);
    center->addObserverSelectorNameObject(this, &GXChapterSubtitleAudioPickerControl::_saylineToggled,
                                          SaylineEnabledNotification, nullptr);
}

GXChapterSubtitleAudioPickerControl::~GXChapterSubtitleAudioPickerControl() {
    // Drops every registration of this object at once: the ones from the constructor, the
    // player's, and a speaker wait that is still open.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_chapterProvider) _chapterProvider->stopMonitoring();
    if (_speakerSelectionTimer) _speakerSelectionTimer->invalidate();
    if (KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared()) speakers->setDiscoveryActiveForVisibleList(false);
}

pf::Ref<GXChapterSubtitleAudioPickerControl> GXChapterSubtitleAudioPickerControl::controlWithPlayer(
    pf::Ref<GXMediaPlayer> player) {
    auto picker = pf::make<GXChapterSubtitleAudioPickerControl>();
    picker->setPlayer(std::move(player));
    return picker;
}

void GXChapterSubtitleAudioPickerControl::_createCSAPicker() {
    _csaPicker = pf::make<GXControl>();
    _csaPicker->setAcceptsFocus(true);
    _tabControl = pf::make<GXTabControl>();
    _tabControl->setAcceptsFocus(true);
    // The tabs end at 609 + 39 = 648, the bottom edge of the picker. The title below ends there
    // too, at 583 + 65, so the two share one place and rebuildTabs shows one of them at a time.
    _tabControl->setFrame(GXScaleRectToScreen({27, 609, 495, 39}));
    // The picker owns the tab control, so the way back is a weak reference; a strong one would
    // keep both alive for good.
    _tabControl->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(this));
    _currentContentControl = pf::make<GXControl>();
    _currentContentControl->setAcceptsFocus(true);
    _currentContentControl->setFrame(GXScaleRectToScreen(kContentFrame));
    _titleControl = pf::make<GXTextControl>();
    _titleControl->setHidden(true);
    _titleControl->setFrame(GXScaleRectToScreen({0, 583, 550, 65}));
    _csaPicker->addSubview(_tabControl);
    _csaPicker->addSubview(_currentContentControl);
    _csaPicker->addSubview(_titleControl);
    // Focus entering the picker lands on the list rather than on the tabs.
    _csaPicker->setDefaultFocus(_currentContentControl.get());
}

void GXChapterSubtitleAudioPickerControl::setPlayer(pf::Ref<GXMediaPlayer> player) {
    auto center = pf::NotificationCenter::defaultCenter();
    using P = GXChapterSubtitleAudioPickerControl;
    // Has to come before _player is replaced, because the old player is the key under which its
    // observers are found.
    if (_player) center->removeObserverNameObject(this, "", _player.get());
    _player = std::move(player);
    if (_player) {
        center->addObserverSelectorNameObject(this, &P::_subtitleOptionsChanged, GXMediaPlayerSubtitleOptionsChanged,
                                              _player.get());
        center->addObserverSelectorNameObject(this, &P::_selectedSubtitleOptionChanged,
                                              GXMediaPlayerSelectedSubtitleOptionChanged, _player.get());
        center->addObserverSelectorNameObject(this, &P::_selectedAudioOptionChanged,
                                              GXMediaPlayerSelectedAudioOptionChanged, _player.get());
        pf::IRef<GXMediaAsset> asset = _player->media();
        _preview->setImageProxy(asset ? asset->imageProxy() : nullptr);
    }
    // The tabs depend on what the player offers, so they are rebuilt after the new player is in
    // place, and also when it is null.
    rebuildTabs();
    // While Sayline is enabled AC3 stays off for this player; _animatePreviewBackToScreenshot
    // turns it on again when the picker is done.
    if (_player && GXSayline::shared() && GXSayline::shared()->enabled()) _player->setAC3Enabled(false);
}

void GXChapterSubtitleAudioPickerControl::rebuildTabs() {
    _tabControl->removeAllTabItems();
    // Keeps the label added last. When there is exactly one tab, that is its name and becomes the
    // title; with no tab it stays empty.
    std::string lastLabel;
    auto add = [&](int64_t identifier, const char* key) {
        auto item = pf::make<GXTabControlItem>();
        lastLabel = GXLocalizedString(key);
        item->setLabel(lastLabel);
        item->setOpaqueIdentifier(identifier);
        _tabControl->addTabItem(item);
    };
    // A tab appears only if it has something to show. Speakers don't depend on the player: with a
    // null player outside store demo mode, that tab is the only one, so the tab bar is hidden and
    // the title shows its label.
    if (_player && _player->hasRealChapters()) add(kChaptersTab, "GXChaptersTabName");
    if (_player && !_player->subtitleOptions().empty()) add(kSubtitlesTab, "GXSubtitlesTabName");
    if (_player && !_player->audioOptions().empty()) add(kAudioTab, "GXAudioTabName");
    if (!KRXDevice::isStoreDemoMode()) add(kSpeakersTab, "MelviraSpeakersDividerLabel");
    // One tab leaves nothing to switch between, so the bar is hidden and also stops taking focus.
    // Two tabs or more hide the title instead.
    const bool several = _tabControl->tabItemCount() > 1;
    _titleControl->setHidden(several);
    _tabControl->setHidden(!several);
    _tabControl->setAcceptsFocus(several);
    if (!several) _titleControl->setTextWithAttributes(lastLabel, titleAttributes());
}

int64_t GXChapterSubtitleAudioPickerControl::selectedTabIdentifier() const {
    GXTabControlItem* item = _tabControl->selectedTabItem();
    // -1 matches none of the tab identifiers, so the notification handlers that compare against a
    // tab do nothing while no tab is selected.
    return item ? item->opaqueIdentifier().intValue() : -1;
}

void GXChapterSubtitleAudioPickerControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // The base class hears of every activation, but the picker's views are inserted just once.
    if (_controlWasActivated) return;
    _controlWasActivated = true;
    setAcceptsFocus(true);
    insertSubviewAtIndex(_csaPicker, 0);
    setDefaultFocus(_csaPicker.get());
}

void GXChapterSubtitleAudioPickerControl::orderOut() {
    if (_controlWasDeactivated) return;
    // Set before the notification goes out, so a listener that calls orderOut in response returns
    // at the check above instead of posting again.
    _controlWasDeactivated = true;
    if (_chapterProvider) _chapterProvider->stopMonitoring();
    _animatePreviewBackToScreenshot();
}

bool GXChapterSubtitleAudioPickerControl::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    // The press is swallowed here and posted anew as a select press. That event carries a
    // different action, so it passes this test and goes on to the base class instead of looping.
    if (action == kGXRemotePlayPauseButton || action == kGXRemotePlay) {
        // Play on a row chooses it, as select does.
        if (GXApplicationInterface* application = GXApplicationInterface::shared())
            application->postEvent(GXEvent::eventWithActionValueAtTimeOriginator(
                kGXRemotePlayPauseSelectButton, kGXEventValueButtonDown, GXCurrentTimeInSeconds(), 1));
        return true;
    }
    return GXControl::gxEventAction(event);
}

// Tabs and their contents.

void GXChapterSubtitleAudioPickerControl::tabControlDidSelectTabItem(GXTabControl&, GXTabControlItem& item) {
    // The note is a child of the picker itself, not of _currentContentControl, so swapping the
    // content would leave it on screen. _loadSubtitleList adds it again if it is needed.
    removeSubtitleNote();
    switch (item.opaqueIdentifier().intValue()) {
    case kChaptersTab: _loadChapters(); break;
    case kSubtitlesTab: _loadSubtitleList(); break;
    case kAudioTab: _loadAudioList(); break;
    case kSpeakersTab: _loadSpeakersList(); break;
    default: break;
    }
}

void GXChapterSubtitleAudioPickerControl::setContent(pf::Ref<GXControl> content) {
    // Replaces whatever was shown, so the content control holds one child at a time;
    // _loadSpeakersList relies on that when it looks at the first child.
    _currentContentControl->setControls({content});
    _currentContentControl->setDefaultFocus(content.get());
    // The default focus serves later entries into the content; this moves the focus to the new
    // control now.
    _currentContentControl->setFocusedControl(content.get());
}

GXVideoChapterProvider& GXChapterSubtitleAudioPickerControl::chapterProviderMadeNow(bool* madeNow) {
    *madeNow = !_chapterProvider;
    // Made at the first visit to the chapters tab and kept, so later visits share one provider.
    // The flag lets the caller treat that first visit differently.
    if (!_chapterProvider) _chapterProvider = pf::make<GXVideoChapterProvider>(_player);
    return *_chapterProvider;
}

void GXChapterSubtitleAudioPickerControl::_loadChapters() {
    // One chapter with a picture is enough for the grid; with none, or without a player, the
    // chapters are shown as a text list. Null chapters are skipped.
    bool pictures = false;
    if (_player)
        for (const auto& chapter : _player->chapters())
            if (chapter && chapter->imageProxy()) pictures = true;
    if (pictures)
        _loadGraphicalChapterList();
    else
        _loadTextualChapterList();
}

void GXChapterSubtitleAudioPickerControl::_loadTextualChapterList() {
    bool madeNow = false;
    GXVideoChapterProvider& provider = chapterProviderMadeNow(&madeNow);
    pf::Ref<GXListControl> list = listOver(pf::IRef<GXProvider>(pf::Ref<GXVideoChapterProvider>(&provider)));
    // The list's selection is the chapter index itself, which is why _setChapter can read it
    // straight back.
    list->setSelection(_player ? _player->currentChapterIndex() : 0);
    list->setSelectionHandler(handler(this, &GXChapterSubtitleAudioPickerControl::_setChapter));
    setContent(list);
}

void GXChapterSubtitleAudioPickerControl::_loadGraphicalChapterList() {
    bool madeNow = false;
    GXVideoChapterProvider& provider = chapterProviderMadeNow(&madeNow);
    auto scroll = pf::make<GXScrollControl>();
    scroll->setAcceptsFocus(true);
    // Same 27 and 495 as the tab bar, so the grid lines up with the tabs below it.
    scroll->setFrame(GXScaleRectToScreen({27, 0, 495, 596}));
    auto grid = pf::make<GXGridControl>();
    grid->setAcceptsFocus(true);
    grid->setProvider(pf::IRef<GXProvider>(pf::Ref<GXVideoChapterProvider>(&provider)));
    grid->setSelectionHandler(handler(this, &GXChapterSubtitleAudioPickerControl::_setChapter));
    grid->setHorizontalGap(float(pf::ResolutionNormalization::normalizedFromWidth(20)));
    grid->setColumnCount(2);
    grid->setWrapsNavigation(true);
    // The focus goes to the playing chapter on the first visit only. Coming back from another tab
    // finds the provider already made and leaves the focus to the grid.
    if (madeNow && _player) grid->focusControlAtIndex(int32_t(_player->currentChapterIndex()));
    auto panel = pf::make<GXPanelControl>();
    panel->setAcceptsFocus(true);
    panel->setPanelMode(1);
    // The grid and a spacer of 32 are stacked in the panel, and the panel is what scrolls, so the
    // space below the last row scrolls along with it.
    panel->addSubview(grid);
    panel->addSubview(GXSpacerControl::spacerWithPixels(32));
    scroll->setContent(panel);
    setContent(scroll);
}

// The automatic option stands for the concrete track it picked while the user's setting is
// automatic: the list marks it, and choosing it again changes nothing.
pf::Ref<pf::Object> GXChapterSubtitleAudioPickerControl::_swizzleSubtitleOptionToAutoIfNecessaryAvailableOptions(
    const pf::Ref<pf::Object>& selection, const std::vector<pf::Ref<pf::Object>>& options) const {
    // With nothing selected there is nothing to stand in for, and sameOption then marks none of
    // the options.
    if (!selection) return nullptr;
    const pf::Ref<pf::Object> automatic(KRXSubtitleOption::autoSubtitleOption());
    // Matters only if the automatic option is on offer. Say the player runs an English track: in
    // automatic mode the result is the automatic option, in the on mode it is the English track.
    for (const auto& option : options)
        if (option.get() == automatic.get()) return settings().subtitleRenderMode() == kSubtitleRenderModeAuto ? automatic : selection;
    return selection;
}

void GXChapterSubtitleAudioPickerControl::_loadSubtitleList() {
    // The list built below reads the player's present state, which meets any reload still queued.
    // A change that comes after this can queue its own.
    _subtitleListNeedsReload = false;
    const std::vector<pf::Ref<pf::Object>> options = _player ? _player->subtitleOptions() : std::vector<pf::Ref<pf::Object>>{};
    const pf::Ref<pf::Object> marked =
        _swizzleSubtitleOptionToAutoIfNecessaryAvailableOptions(_player ? _player->selectedSubtitleOption() : nullptr, options);
    // Off and automatic are recognised by address, here and in _setSubtitleOption, which relies on
    // these calls giving the same objects that the player lists.
    const pf::Ref<pf::Object> off(KRXSubtitleOption::offSubtitleOption()), automatic(KRXSubtitleOption::autoSubtitleOption());
    auto provider = GXMediatorProvider::provider();
    for (const auto& option : options) {
        auto row = pf::make<GXMenuItem>();
        if (option.get() == off.get())
            row->setText(GXLocalizedString("GXLanguageOff"));
        else if (option.get() == automatic.get())
            row->setText(GXLocalizedString("GXLanguageAuto"));
        else if (auto* subtitle = dynamic_cast<KRXSubtitleOption*>(option.get()))
            row->setText(subtitle->localizedDisplayString());
        // The row carries its option, and _setSubtitleOption reads it back from the control, so no
        // index has to be matched against a list that may have changed meanwhile.
        row->setObject(pf::Value(option));
        row->setSelectionHandler(handler(this, &GXChapterSubtitleAudioPickerControl::_setSubtitleOption));
        if (sameOption(option, marked)) row->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        provider->addMediator(GXControlMediator::mediatorWithControlIdentifier(row, std::nullopt));
    }
    setContent(listOver(pf::IRef<GXProvider>(provider)));
    // Off alone means there is no real track. A list of just off gets the note; off and automatic
    // together do not. The check on the pointer keeps a reload from adding a second note.
    const bool offOnly = options.size() == 1 && options.front().get() == off.get();
    if ((options.empty() || offOnly) && !_subtitleExplanatoryTextcontrol) {
        _subtitleExplanatoryTextcontrol = pf::make<GXTextControl>();
        _subtitleExplanatoryTextcontrol->setTextWithAttributes(GXLocalizedString("GXSubtitlesNotAvailableExplanation"),
                                                              GXThemeInfo::sharedTheme()->promptTextAttributes());
        addSubview(_subtitleExplanatoryTextcontrol);
        // layoutSubcontrols gives the note its frame, so a layout has to follow once it exists.
        setNeedsLayout();
    }
}

void GXChapterSubtitleAudioPickerControl::removeSubtitleNote() {
    if (!_subtitleExplanatoryTextcontrol) return;
    _subtitleExplanatoryTextcontrol->removeFromSuperview();
    _subtitleExplanatoryTextcontrol = nullptr;
}

void GXChapterSubtitleAudioPickerControl::_loadAudioList() {
    const std::vector<pf::Ref<pf::Object>> options = _player ? _player->audioOptions() : std::vector<pf::Ref<pf::Object>>{};
    const pf::Ref<pf::Object> selected = _player ? _player->selectedAudioOption() : nullptr;
    auto provider = GXMediatorProvider::provider();
    for (const auto& option : options) {
        auto row = pf::make<GXMenuItem>();
        // An option of another type still gets a row that can be chosen, but without text.
        if (auto* audio = dynamic_cast<KRXAudioOption*>(option.get())) {
            std::string text = audio->localizedDisplayString();
            // The suffix tells a surround track from another with the same name. An empty name
            // stays empty, so a row never consists of the suffix alone.
            if (audio->containsSurroundContent() && !text.empty()) text += GXLocalizedString("AC3SuffixForAlternateAudio");
            row->setText(text);
        }
        // As with subtitles, the option travels with the row and _setAudioOption takes it from
        // there.
        row->setObject(pf::Value(option));
        row->setSelectionHandler(handler(this, &GXChapterSubtitleAudioPickerControl::_setAudioOption));
        if (sameOption(option, selected)) row->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        provider->addMediator(GXControlMediator::mediatorWithControlIdentifier(row, std::nullopt));
    }
    setContent(listOver(pf::IRef<GXProvider>(provider)));
}

void GXChapterSubtitleAudioPickerControl::_loadSpeakersList() {
    pf::Ref<GXMediatorProvider> provider =
        KRXMelviraProvider::melviraProviderWithHandlerTitleInitialSelectionDisableAlternateRoutes(
            handler(this, &GXChapterSubtitleAudioPickerControl::_selectSpeaker), std::nullopt, nullptr, false);
    // Without a provider the current content stays as it is.
    if (!provider) return;
    pf::Ref<GXListControl> list;
    // This runs on every change of the speakers as well as on tab selection. If the speakers' list
    // is already showing, it is kept and just gets the new provider; content of another tab fails
    // the identifier test and is replaced by a new list.
    if (!_currentContentControl->subviews().empty()) {
        auto* existing = dynamic_cast<GXListControl*>(_currentContentControl->subviews().front().get());
        if (existing && existing->identifier() == kSpeakerListIdentifier) list = pf::Ref<GXListControl>(existing);
    }
    const bool made = !list;
    if (made) list = pf::make<GXListControl>();
    list->setIdentifier(kSpeakerListIdentifier);
    list->setProvider(pf::IRef<GXProvider>(provider));
    list->setFrame(GXScaleRectToScreen(kContentFrame));
    if (made)
        setContent(list);
    else
        _currentContentControl->setFocusedControl(list.get());
}

// Applying a choice.

bool GXChapterSubtitleAudioPickerControl::_setChapter(GXControl& control) {
    // Stays 0, the first chapter, when no focused cell can be read.
    int64_t index = 0;
    if (auto* list = dynamic_cast<GXListControl*>(&control)) {
        index = list->selection();
    } else if (auto* grid = dynamic_cast<GXGridControl*>(&control)) {
        // A grid has no selection to read, so the chapter comes from the focused cell, which
        // carries its index in its chapter info.
        const int32_t focused = grid->focusedIndex();
        GXControl* cell = focused >= 0 ? grid->visibleControlAtIndex(focused) : nullptr;
        if (auto* item = dynamic_cast<GXChapterGridItem*>(cell)) index = item->chapterInfo()[GXVideoChapterIndexKey].intValue();
    }
    // Listeners to the finalized notification may let go of the picker while this method is still
    // running; the extra reference keeps it alive until the return. The other handlers do the
    // same.
    pf::Ref<GXChapterSubtitleAudioPickerControl> protect(this);
    if (_player) _player->setCurrentChapterIndex(index);
    _animatePreviewBackToScreenshot();
    return true;
}

bool GXChapterSubtitleAudioPickerControl::_setSubtitleOption(GXControl& control) {
    pf::Ref<GXChapterSubtitleAudioPickerControl> protect(this);
    const pf::Ref<pf::Object> option = control.object().objectValue();
    const std::vector<pf::Ref<pf::Object>> options = _player ? _player->subtitleOptions() : std::vector<pf::Ref<pf::Object>>{};
    // Worked out before the settings change, since the result depends on the render mode still in
    // force.
    const pf::Ref<pf::Object> marked =
        _swizzleSubtitleOptionToAutoIfNecessaryAvailableOptions(_player ? _player->selectedSubtitleOption() : nullptr, options);
    // Compared with the marked row, not with the player's track. If automatic mode has picked
    // French, choosing Auto changes nothing, while choosing French itself differs from the mark
    // and so sets the mode to on with French as the default.
    if (_player && option && !sameOption(option, marked)) {
        KRXSettingsFacade& facade = settings();
        if (option.get() == KRXSubtitleOption::autoSubtitleOption().get()) {
            facade.setSubtitleRenderMode(kSubtitleRenderModeAuto);
            // Neither automatic nor off names a language, so the earlier default is cleared.
            facade.setDefaultSubtitleLanguage(std::nullopt);
        } else if (option.get() == KRXSubtitleOption::offSubtitleOption().get()) {
            facade.setSubtitleRenderMode(kSubtitleRenderModeOff);
            facade.setDefaultSubtitleLanguage(std::nullopt);
        } else {
            auto* subtitle = dynamic_cast<KRXSubtitleOption*>(option.get());
            std::optional<std::string> language = subtitle ? subtitle->languageCodeFromLocale() : std::nullopt;
            facade.setSubtitleRenderMode(kSubtitleRenderModeOn);
            // A track without a language code, or an option of another type, falls back to the
            // system language, so the on mode is never stored without one.
            facade.setDefaultSubtitleLanguage(language ? language : std::optional<std::string>(pf::systemLanguage()));
        }
        // Comes after the settings, so that code reacting to the player's change already reads the
        // new render mode.
        _player->setSelectedSubtitleOption(option);
    }
    // Choosing the option that is already marked also ends the picker; it just skips the changes.
    _animatePreviewBackToScreenshot();
    return true;
}

bool GXChapterSubtitleAudioPickerControl::_setAudioOption(GXControl& control) {
    pf::Ref<GXChapterSubtitleAudioPickerControl> protect(this);
    const pf::Ref<pf::Object> option = control.object().objectValue();
    // The default language is stored only if the track has a language code, with no fallback as
    // for subtitles. The player switches to the track either way.
    if (_player && option && !sameOption(option, _player->selectedAudioOption())) {
        if (auto* audio = dynamic_cast<KRXAudioOption*>(option.get()))
            if (std::optional<std::string> language = audio->languageCodeFromLocale())
                settings().setDefaultAudioLanguage(language);
        _player->setSelectedAudioOption(option);
    }
    _animatePreviewBackToScreenshot();
    return true;
}

bool GXChapterSubtitleAudioPickerControl::_selectSpeaker(GXControl& control) {
    // A dimmed row is answered with the limit sound, and the picker stays open.
    if (auto* row = dynamic_cast<GXMenuItem*>(&control); row && row->dimmed()) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    const pf::Value route = speakers ? speakers->pickableRouteForUID(control.name()) : pf::Value();
    // Also true when there is no speaker manager, so speakers can be used without a check from
    // here on.
    if (route.isNull()) {
        // A speaker that went away between showing and choosing: nothing to switch to.
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    GXSoundHandler::playSound(kSelectionSound);
    pf::Ref<GXChapterSubtitleAudioPickerControl> protect(this);
    // The speaker is already in use, so there is no switch to wait for and the picker finishes at
    // once.
    if (speakers->speakerIsSelected(route)) {
        _animatePreviewBackToScreenshot();
        return true;
    }
    // Set for the length of the switch and read when the picker finishes; only a timeout clears
    // it.
    _playbackShouldRemainPaused = true;
    // A second choice made during a wait first drops the old observer and timer. Otherwise the old
    // timer could end the new wait too early.
    stopWaitingForSpeaker();
    // Registered before selectRoute, so an answer posted during that call is not missed.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXChapterSubtitleAudioPickerControl::_speakerWasSelected, KRXMelviraSpeakerWasSelectedNotification, nullptr);
    // The timer's block holds the picker weakly, so a pending wait does not keep a closed picker
    // alive.
    pf::Weak<GXChapterSubtitleAudioPickerControl> weak(this);
    _speakerSelectionTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kSpeakerSelectionTimeout, false, [weak](pf::Timer* timer) {
            if (pf::Ref<GXChapterSubtitleAudioPickerControl> strong = weak.strongRef()) strong->_speakerSelectionTimedOut(timer);
        });
    speakers->selectRoute(route);
    GXSoundHandler::playSound(kSelectionSound);
    // A second choice during a wait keeps the spinner that is already showing.
    if (!_spinner) {
        _spinner = pf::make<GXWaitPromptControl>();
        addSubview(_spinner);
        setNeedsLayout();
    }
    return true;
}

// Clears both halves of a wait, the observer and the timer. It does no harm when no wait is open,
// so _selectSpeaker can call it before every new one.
void GXChapterSubtitleAudioPickerControl::stopWaitingForSpeaker() {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, KRXMelviraSpeakerWasSelectedNotification, nullptr);
    if (_speakerSelectionTimer) _speakerSelectionTimer->invalidate();
    _speakerSelectionTimer = nullptr;
}

void GXChapterSubtitleAudioPickerControl::_speakerWasSelected(pf::Notification*) {
    pf::Ref<GXChapterSubtitleAudioPickerControl> protect(this);
    stopWaitingForSpeaker();
    // The paused flag is still true here, so the notification tells the playback screen to stay
    // paused.
    _animatePreviewBackToScreenshot();
}

// The switch never answered: the picker stays open on the speakers, without the spinner, and
// playback may go on once it closes.
void GXChapterSubtitleAudioPickerControl::_speakerSelectionTimedOut(pf::Timer*) {
    // The timer has already fired, so it is let go first and stopWaitingForSpeaker has just the
    // observer left to remove.
    _speakerSelectionTimer = nullptr;
    stopWaitingForSpeaker();
    if (_spinner) {
        _spinner->removeFromSuperview();
        _spinner = nullptr;
    }
    GXSoundHandler::playSound(kLimitSound);
    // Without this, a later chapter or subtitle choice would still ask for playback to stay
    // paused.
    _playbackShouldRemainPaused = false;
}

// The common end of every finished choice and of orderOut. It starts no animation: it turns AC3
// back on, undoing what was switched off for Sayline, and posts the notification.
void GXChapterSubtitleAudioPickerControl::_animatePreviewBackToScreenshot() {
    pf::Ref<GXChapterSubtitleAudioPickerControl> protect(this);
    if (_player) _player->setAC3Enabled(true);
    // Stays null in the ordinary case, so listeners must treat a missing key as a wish to go on
    // playing.
    pf::Value userInfo;
    if (_playbackShouldRemainPaused)
        userInfo = pf::Value::dictionary({{kGXChapterSubtitleAudioPickerControlSelectionFinalizedShouldRemainPaused, true}});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification, nullptr, userInfo);
}

// What the player and the system report.

void GXChapterSubtitleAudioPickerControl::_subtitleOptionsChanged(pf::Notification*) { _setSubtitleListNeedsReload(); }

void GXChapterSubtitleAudioPickerControl::_selectedSubtitleOptionChanged(pf::Notification*) {
    _setSubtitleListNeedsReload();
}

void GXChapterSubtitleAudioPickerControl::_setSubtitleListNeedsReload() {
    // A change matters only while the subtitles are on screen, because selecting the tab builds
    // the list afresh anyway. The flag merges changes: if the options and the selection change
    // together, one reload is queued.
    if (!active() || selectedTabIdentifier() != kSubtitlesTab || _subtitleListNeedsReload) return;
    _subtitleListNeedsReload = true;
    pf::Weak<GXChapterSubtitleAudioPickerControl> weak(this);
    pf::DispatchQueue::main()->async([weak] {
        pf::Ref<GXChapterSubtitleAudioPickerControl> strong = weak.strongRef();
        if (!strong) return;
        // Checked again, as the user may have left the tab or the picker before the block ran.
        if (strong->active() && strong->selectedTabIdentifier() == kSubtitlesTab) strong->_loadSubtitleList();
        // Cleared even if the reload was skipped; left set, it would block the reloads for later
        // changes.
        strong->_subtitleListNeedsReload = false;
    });
}

void GXChapterSubtitleAudioPickerControl::_selectedAudioOptionChanged(pf::Notification*) {
    // Rebuilds at once, without the queue used for subtitles.
    if (active() && selectedTabIdentifier() == kAudioTab) _loadAudioList();
}

void GXChapterSubtitleAudioPickerControl::_speakerListChanged(pf::Notification*) {
    // Does not ask whether the picker is active, so the list keeps up whenever the speakers' tab
    // is selected.
    if (selectedTabIdentifier() == kSpeakersTab) _loadSpeakersList();
}

void GXChapterSubtitleAudioPickerControl::_saylineToggled(pf::Notification*) {
    // Acts when Sayline goes on. When it goes off AC3 is left alone, and comes back once the
    // picker finishes.
    if (_player && GXSayline::shared() && GXSayline::shared()->enabled()) _player->setAC3Enabled(false);
}

// Layout.

void GXChapterSubtitleAudioPickerControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    _csaPicker->setBounds(GXScaleRectToScreen({0, 0, 550, 648}));
    // Rounded to whole pixels. With bounds of 1280 x 720 the centre is (922, 346), from 921.6 and
    // 345.6, and the preview below is 665 wide.
    _csaPicker->setCenter({std::ceil(0.72 * W), std::ceil(0.48 * H)});
    _preview->setFrame(pf::Rect(0, 0, std::floor(0.52 * W), H));
    if (_spinner) {
        const pf::Size spinnerSize = GXScaleSizeToScreen({75, 75});
        _spinner->setBounds(pf::Rect(0, 0, spinnerSize.width, spinnerSize.height));
        _spinner->setCenter({std::floor(0.48 * W), std::floor(0.5 * H)});
    }
    if (_subtitleExplanatoryTextcontrol) {
        // These four lengths are of the 1920 x 1080 design space.
        const double sx = pf::ResolutionNormalization::screenWidth() / 1920;
        const double sy = pf::ResolutionNormalization::screenHeight() / 1080;
        // Measured first, because the frame hangs on the text's own size: centred on 503 across,
        // with its bottom edge fixed at 126. On a 1920 x 1080 screen a text of 600 x 80 gets x =
        // 503 - 300 = 203 and y = 126 - 80 = 46, so a longer text grows upwards.
        const pf::Size size = _subtitleExplanatoryTextcontrol->renderedSizeWithMaxSize({700 * sx, 90 * sy});
        _subtitleExplanatoryTextcontrol->setFrame(
            pf::Rect(std::floor(503 * sx - size.width / 2), 126 * sy - size.height, size.width, size.height));
    }
    GXControl::layoutSubcontrols();
}
