/*
 * Opens the picker for chapters, subtitles, audio tracks and speakers over a scripted player, and
 * checks its tabs, rows and layout and what a choice does to the player and the stored settings. A
 * picker is built from what the player offers at that moment, so the tests fill in the player
 * first and call open again after changing it. Choices go through selection handlers, and the
 * collected finalized notifications tell when the picking has ended. Title checks and speaker
 * time-outs run on time that the tests advance by hand. The last fixture takes pictures of the
 * overlay and the picker at two screen sizes.
 */
#include "media/model/GXMediaPlayerTypes.h"
#include "media/playback-ui/GXChapterGridItem.h"
#include "media/playback-ui/GXChapterSubtitleAudioPickerControl.h"
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "media/playback-ui/GXVideoChapterControlFactory.h"
#include "media/playback-ui/GXVideoChapterProvider.h"
#include "media/player/KRXMelviraNotifications.h"
#include "media/player/KRXMelviraProvider.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXDevice.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "platform/foundation/FileSystem.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXProviderHelpers.h"

#include "tests/media/doubles/PickerDoubles.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Whether the row carries the mark of the chosen setting.
bool marked(const GXMenuItem& row) { return row.accessories().count(kGXMenuItemAccessoryCheckMark) > 0; }

// The shipped English string table in the harness's bundle, so texts are the real ones.
void installStringTable() {
    const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
    const std::filesystem::path source = std::filesystem::path(VIMMERA_SOURCE_RESOURCES) / "strings/en.lproj";
    // The table goes both into the language folder and into the bundle's root, so a lookup finds
    // it in either place. Overwriting is allowed because a file may already be there.
    for (const char* folder : {"/en.lproj", ""}) {
        std::filesystem::create_directories(bundle + folder);
        std::filesystem::copy_file(source / "Localizable.strings", bundle + folder + "/Localizable.strings",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The string manager is told only after both copies are in place, since it is to read the new
    // files.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
}

class GXChapterSubtitleAudioPickerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The strings must be there before a picker is made, because tabs and rows take their
        // texts when they are built.
        installStringTable();
        player = pf::make<TracksPlayer>();
        // Paused stands for a loaded video. In the loading state a chapter provider reports no
        // chapters, as one of the tests below shows.
        player->state = kGXMediaPlayerStatePaused;
        auto movie = pf::make<DescribedItem>();
        movie->name = "The Long Way Home";
        player->item = pf::IRef<GXMediaAsset>(movie);
        // No sender is given, so notices from any picker a test opens are collected. A notice
        // without user info is kept as a null value, which the speaker test checks for.
        finalized = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification, nullptr, nullptr,
            [this](pf::Notification* n) { finals.push_back(n->userInfo()); });
    }
    void TearDown() override {
        // The observer's block holds a pointer to the fixture, so it has to be removed before the
        // fixture is gone.
        pf::NotificationCenter::defaultCenter()->removeObserver(finalized.get());
        // The maker is global; left in place it would give the next test this test's speaker rows.
        KRXMelviraProvider::setMaker(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // The picker full screen on a screen of its own, as the playback screen shows it.
    pf::Ref<GXChapterSubtitleAudioPickerControl> open() {
        // Each call makes a new picker, pushes one more screen and repoints the member, so the
        // helpers below read the picker opened last.
        picker = GXChapterSubtitleAudioPickerControl::controlWithPlayer(player);
        picker->setFrame({0, 0, 1280, 720});
        auto screen = pf::make<GXController>();
        screen->setControls({picker});
        screen->setDefaultFocus(picker.get());
        ui().pushController(screen);
        ui().settle();
        return picker;
    }
    // Null when the content is not a list, for example when chapters with pictures are shown in a
    // scrolling grid.
    GXListControl* list() const { return dynamic_cast<GXListControl*>(contentChild()); }
    GXControl* contentChild() const {
        auto& children = picker->currentContentControl()->subviews();
        return children.empty() ? nullptr : children.front().get();
    }
    // Reads the rows from the list's first provider; without a list the result is empty. The
    // pointers are not owned and last only as long as the list keeps its rows, so tests call this
    // again after a reload. An entry is null if its control is not a menu item.
    std::vector<GXMenuItem*> rows() const {
        std::vector<GXMenuItem*> found;
        if (auto* provider = list() ? dynamic_cast<GXMediatorProvider*>(list()->providers().front().get()) : nullptr)
            for (const auto& mediator : provider->activeMediators()) found.push_back(dynamic_cast<GXMenuItem*>(mediator->control()));
        return found;
    }
    // Calls the handler directly and so needs no focus or key press. The assertion leaves only
    // this helper, not the calling test.
    void choose(GXControl& row) {
        auto handler = row.selectionHandler();
        ASSERT_TRUE(handler);
        handler->handleSelectionForControl(row);
    }
    std::vector<std::string> tabLabels() const {
        std::vector<std::string> labels;
        for (const auto& item : picker->tabControl()->tabItems()) labels.push_back(item->label());
        return labels;
    }
    // Speaker rows named by route, as the speaker menus make them.
    void installSpeakerRows(std::vector<std::pair<std::string, bool>> routes) {
        // The routes are captured by value, because the maker runs later, when a picker builds its
        // speaker list, and the argument is gone by then.
        KRXMelviraProvider::setMaker([routes](pf::IRef<GXSelectionHandler> handler, const std::optional<std::string>&,
                                              int64_t*, bool) {
            auto provider = GXMediatorProvider::provider();
            for (const auto& [uid, dimmed] : routes) {
                auto row = pf::make<GXMenuItem>();
                // The row's name carries the route, so the picker can find out from the chosen row
                // which speaker is meant.
                row->setName(uid);
                row->setText(uid);
                row->setDimmed(dimmed);
                row->setSelectionHandler(handler);
                provider->addMediator(GXControlMediator::mediatorWithControlIdentifier(row, uid));
            }
            return provider;
        });
    }

    PickableSpeakers speakers;
    pf::Ref<TracksPlayer> player;
    pf::Ref<GXChapterSubtitleAudioPickerControl> picker;
    pf::Ref<pf::Object> finalized;
    std::vector<pf::Value> finals;
};

}  // namespace

TEST_F(GXChapterSubtitleAudioPickerTest, TabsComeByWhatThePlayerOffersAndTheirTextsShip) {
    // A text equal to its key counts as missing, so each of these keys must have an entry in the
    // shipped table.
    for (const char* key : {"GXChaptersTabName", "GXSubtitlesTabName", "GXAudioTabName", "MelviraSpeakersDividerLabel",
                            "GXLanguageOff", "GXLanguageAuto", "GXSubtitlesNotAvailableExplanation",
                            "AC3SuffixForAlternateAudio", "GXDVDPlayerChapterFormatter", "GXChapterGridName"})
        EXPECT_NE(GXLocalizedString(key), key) << key << " has an English text";
    const std::string chapters = GXLocalizedString("GXChaptersTabName"), subtitles = GXLocalizedString("GXSubtitlesTabName"),
                      audio = GXLocalizedString("GXAudioTabName"), speakerTab = GXLocalizedString("MelviraSpeakersDividerLabel");

    player->chapterList = {chapter(0, "Opening")};
    player->subtitles = {subtitle("English", "en")};
    player->audio = {pf::make<KRXAudioOption>("English", "en", false)};
    open();
    EXPECT_EQ(tabLabels(), (std::vector<std::string>{chapters, subtitles, audio, speakerTab}));
    EXPECT_EQ(picker->selectedTabIdentifier(), 0) << "the first tab is chosen at once";
    EXPECT_FALSE(picker->tabControl()->isHidden());
    EXPECT_TRUE(picker->titleControl()->isHidden());

    // In store demo mode there are no speakers to pick; a single tab names itself in a title.
    const std::string device = pf::boxPath(KRXDevice::kKRXDevicePath);
    std::filesystem::create_directories(std::filesystem::path(device).parent_path());
    // The mode is read from the device's property list, so the file is written before the next
    // picker is opened.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{KRXDevice::kKRXDeviceStoreDemoModeKey, true}}), device,
                                            pf::PropertyListFormat::XML));
    // Subtitles are now the only kind left, as the demo mode has taken the speakers away.
    player->chapterList.clear();
    player->audio.clear();
    open();
    EXPECT_EQ(tabLabels(), std::vector<std::string>{subtitles});
    EXPECT_TRUE(picker->tabControl()->isHidden());
    // Hiding the tabs is not enough: if they still accepted focus, the remote could land on a
    // control nobody sees.
    EXPECT_FALSE(picker->tabControl()->acceptsFocus());
    EXPECT_FALSE(picker->titleControl()->isHidden());
    EXPECT_EQ(picker->titleControl()->text(), subtitles);
}

TEST_F(GXChapterSubtitleAudioPickerTest, ThePanelStandsRightOfTheLargePreview) {
    open();
    // From its center and size the panel spans 922 - 275 = 647 to 922 + 275 = 1197 across and 22
    // to 670 in height. The preview reaches to 665, so the two share a strip 18 points wide, and
    // the order of the subviews checked below matters there.
    EXPECT_EQ(picker->csaPicker()->center(), pf::Point(922, 346));
    EXPECT_EQ(picker->csaPicker()->bounds().size, pf::Size(550, 648));
    EXPECT_EQ(picker->preview()->frame(), pf::Rect(0, 0, 665, 720));
    EXPECT_EQ(picker->csaPicker()->superview(), picker.get()) << "put in place once the picker came up";
    EXPECT_EQ(picker->subviews().front().get(), picker->csaPicker());
}

TEST_F(GXChapterSubtitleAudioPickerTest, ChaptersWithPicturesMakeATwoColumnGridOthersAMarkedList) {
    auto art = pf::make<CountingArtProxy>("chapter-art");
    art->placeholder = pictureOfSize(16, 9);
    // Only the first chapter has a picture; one is enough to turn the whole list into a grid.
    player->chapterList = {chapter(0, "Opening", pf::IRef<GXImageProxy>(art)), chapter(1, "Middle"), chapter(2, "End")};
    player->currentChapter = 1;
    player->unplayableChapter = 2;
    open();
    auto* scroll = dynamic_cast<GXScrollControl*>(contentChild());
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->frame(), pf::Rect(27, 0, 495, 596));
    GXGridControl* grid = nullptr;
    // Takes the first grid among the children and ignores the others, since the scroll content may
    // hold further controls.
    for (const auto& child : scroll->content()->subviews())
        if (!grid) grid = dynamic_cast<GXGridControl*>(child.get());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_TRUE(grid->wrapsNavigation());
    EXPECT_FLOAT_EQ(GXVideoChapterControlFactory::factory()->heightForControlForData({}, grid), 183.6f);

    // A cell: the picture in the upper three quarters, the numbered title below it.
    auto cell = pf::make<GXChapterGridItem>();
    cell->setChapterInfo(picker->chapterProvider()->dataAtIndex(0));
    cell->setFrame({0, 0, 240, 180});
    cell->layoutSubcontrols();
    // The origin lies at the bottom: the picture takes 135 of the 180 points, three quarters, and
    // starts at 180 - 135 = 45. The title spans 14 to 39 and so stays below it.
    EXPECT_EQ(cell->imageControl()->frame(), pf::Rect(0, 45, 240, 135));
    EXPECT_EQ(cell->chapterTitleControl()->frame(), pf::Rect(0, 14, 240, 25));
    // Chapter numbers are shown from one, so index 0 reads as chapter 1.
    EXPECT_EQ(cell->accessibilityLabel(), pf::format(GXLocalizedString("GXChapterGridName"), int64_t(1), "Opening"));
    EXPECT_EQ(cell->alpha(), 1);
    // The same cell is given another chapter, as happens when cells are reused, and its alpha must
    // follow the new one.
    cell->setChapterInfo(picker->chapterProvider()->dataAtIndex(2));
    EXPECT_DOUBLE_EQ(cell->alpha(), 0.3) << "a chapter that cannot be played is dimmed";

    // Without a single picture the same tab shows a plain list, which opens with the player's
    // current chapter selected.
    player->chapterList = {chapter(0, "Opening"), chapter(1, "Middle")};
    open();
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->selection(), 1);
    auto factory = GXVideoChapterControlFactory::factory();
    // The row is asked from the factory directly, with the list passed along; data index 1 is the
    // current chapter and carries the mark.
    auto current = pf::dynamicCast<GXMenuItem>(factory->controlForData(picker->chapterProvider()->dataAtIndex(1), nullptr, list()));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(), pf::format(GXLocalizedString("GXChapterGridName"), int64_t(2), "Middle"));
    EXPECT_TRUE(marked(*current));
    auto other = pf::dynamicCast<GXMenuItem>(factory->controlForData(picker->chapterProvider()->dataAtIndex(0), nullptr, list()));
    EXPECT_FALSE(marked(*other));

    // For chapters the handler sits on the list itself and acts on its selection, so the selection
    // is set first and the list is what gets chosen. Subtitle rows below have handlers of their
    // own.
    list()->setSelection(0);
    choose(*list());
    EXPECT_EQ(player->chaptersSet, std::vector<int64_t>{0});
    EXPECT_EQ(finals.size(), 1u);
}

TEST_F(GXChapterSubtitleAudioPickerTest, ChapterNamesThatComeLateShowPlaceholdersUntilTheCheckFindsThem) {
    for (int i = 0; i < 10; ++i) player->chapterList.push_back(chapter(i, std::nullopt));
    // The provider is tested without a picker, so the notices seen here come from its own timing.
    auto provider = pf::make<GXVideoChapterProvider>(player);
    std::vector<std::optional<std::vector<GXIndexRange>>> notices;
    auto watch = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXProviderItemsModifiedNotification, provider.get(), nullptr,
        [&](pf::Notification* n) { notices.push_back(providerRanges(n)); });
    // While the name is missing, the text is made from the number and the total: index 3 of ten
    // chapters reads as 4 and 10.
    EXPECT_EQ(provider->dataAtIndex(3)[GXVideoChapterNameKey],
              pf::Value(pf::format(GXLocalizedString("GXDVDPlayerChapterFormatter"), int64_t(4), int64_t(10))));
    EXPECT_EQ(provider->hashForDataAtIndex(3), "3");
    EXPECT_TRUE(provider->checkingTitles());
    ui().advance(7);
    // The names arrive at 7 s without any notice to the provider. At 9.9 s nothing has been
    // noticed yet; at 10.1 s the check has run and one notice covers all ten chapters.
    for (int i = 0; i < 10; ++i) player->chapterList[size_t(i)]->setName("Part " + std::to_string(i + 1));
    ui().advance(2.9);
    EXPECT_TRUE(notices.empty()) << "the names are found by the check at 10 s";
    ui().advance(0.2);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], (std::vector<GXIndexRange>{{0, 10}}));
    EXPECT_FALSE(provider->checkingTitles()) << "nothing left to wait for";
    EXPECT_EQ(provider->dataAtIndex(3)[GXVideoChapterNameKey], pf::Value("Part 4"));
    // The block refers to local variables, so the observer is removed within the test.
    pf::NotificationCenter::defaultCenter()->removeObserver(watch.get());

    // Before the video is loaded there are no chapters; its cueing brings them.
    player->state = kGXMediaPlayerStateLoading;
    auto early = pf::make<GXVideoChapterProvider>(player);
    EXPECT_EQ(early->dataCount(), 0);
    int reloads = 0;
    auto changed = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXProviderDataSetChangedNotification, early.get(), nullptr, [&](pf::Notification*) { ++reloads; });
    // The state changes before the notification is posted, because the provider looks at the
    // player again when the notice arrives.
    player->state = kGXMediaPlayerStatePaused;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerMediaCued, player.get());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(early->dataCount(), 10);
    // All ten titles count as still to be checked after cueing, although these chapters have had
    // their names since the first half of the test.
    EXPECT_EQ(early->invalidTitlesRange(), (GXIndexRange{0, 10}));
    pf::NotificationCenter::defaultCenter()->removeObserver(changed.get());
}

TEST_F(GXChapterSubtitleAudioPickerTest, TheSubtitleTableMarksTheChoiceAndStoresTheUsersDefaults) {
    KRXSettingsFacade& facade = *KRXSettingsFacade::sharedInstance();
    // Off and automatic are fetched once and reused, since the comparisons below are made by
    // object and not by text.
    const pf::Ref<pf::Object> off(KRXSubtitleOption::offSubtitleOption()), automatic(KRXSubtitleOption::autoSubtitleOption());

    // Off alone: one row and the note that there are no subtitles.
    player->subtitles = {off};
    open();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0]->text(), GXLocalizedString("GXLanguageOff"));
    ASSERT_TRUE(picker->subtitleExplanatoryTextControl());
    EXPECT_EQ(picker->subtitleExplanatoryTextControl()->text(), GXLocalizedString("GXSubtitlesNotAvailableExplanation"));

    // Automatic chosen before: its row is marked while the player plays a concrete language,
    // and choosing it again changes nothing.
    auto english = subtitle("English", "en_GB"), untagged = subtitle("Commentary", std::nullopt);
    player->subtitles = {off, automatic, english, untagged};
    player->selectedSubtitle = english;
    // Mode 1 is what choosing the automatic row stores, as the table below shows. It decides the
    // mark here, even though the player reports English as selected.
    facade.setSubtitleRenderMode(1);
    open();
    EXPECT_FALSE(picker->subtitleExplanatoryTextControl());
    ASSERT_EQ(rows().size(), 4u);
    EXPECT_EQ(rows()[1]->text(), GXLocalizedString("GXLanguageAuto"));
    EXPECT_EQ(rows()[2]->text(), "English");
    EXPECT_TRUE(marked(*rows()[1]));
    EXPECT_FALSE(marked(*rows()[2]));
    choose(*rows()[1]);
    // Automatic is already in force, so nothing is sent to the player.
    EXPECT_TRUE(player->subtitlesSet.empty());
    EXPECT_EQ(finals.size(), 1u) << "a choice always ends the picking";

    // Modes are 0 for off, 1 for automatic and 2 for a named language. Only the language part is
    // stored, so "en_GB" becomes "en". Rows with and without a language alternate, which makes a
    // language left over from the case before show up as a failure.
    struct Case {
        size_t row;
        int64_t mode;
        std::optional<std::string> language;
    } cases[] = {
        {3, 2, "en"},  // no locale: the system language ("en" in the test root)
        {0, 0, std::nullopt},
        {2, 2, "en"},
        {1, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        // 9 is none of the modes a choice stores, so a matching mode afterwards proves that this
        // choice wrote it. The cleared selection keeps a row from counting as already in use.
        facade.setSubtitleRenderMode(9);
        player->selectedSubtitle = nullptr;
        // The rows are fetched anew for each case, as an earlier choice may have led to a reload.
        auto* row = rows()[c.row];
        choose(*row);
        EXPECT_EQ(player->subtitlesSet.back(), row->object().objectValue()) << c.row;
        EXPECT_EQ(facade.subtitleRenderMode(), c.mode) << c.row;
        EXPECT_EQ(facade.defaultSubtitleLanguage(), c.language) << c.row;
    }
}

TEST_F(GXChapterSubtitleAudioPickerTest, SeveralSubtitleNoticesInARowReloadTheListOnce) {
    player->subtitles = {subtitle("English", "en"), subtitle("French", "fr")};
    open();
    GXControl* first = contentChild();
    // The count is taken after opening, so that only reads caused by the notices are measured.
    const int reads = player->subtitleReads;
    for (const char* name : {GXMediaPlayerSubtitleOptionsChanged, GXMediaPlayerSelectedSubtitleOptionChanged,
                             GXMediaPlayerSubtitleOptionsChanged})
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, player.get());
    EXPECT_EQ(contentChild(), first) << "the reload waits for the main queue";
    // Keeps the old control alive through the reload. If it were freed, the new one could be given
    // the same address and the comparison below would take them for equal.
    pf::Ref<GXControl> keep(first);
    ui().runUntilIdle();
    GXControl* second = contentChild();
    EXPECT_NE(second, first);
    EXPECT_EQ(player->subtitleReads, reads + 1) << "one reload for the three";
    // A single further notice shows that the first reload left the provider ready for another; a
    // pending mark that was not cleared would swallow this one.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerSelectedSubtitleOptionChanged,
                                                                        player.get());
    pf::Ref<GXControl> keepSecond(second);
    ui().runUntilIdle();
    EXPECT_NE(contentChild(), second) << "a later notice reloads again";
}

TEST_F(GXChapterSubtitleAudioPickerTest, AudioRowsNameSurroundAndAChoiceBecomesTheDefaultLanguage) {
    auto stereo = pf::make<KRXAudioOption>("English", "en_US", false);
    // The last argument marks the surround track, whose row gets the extra suffix in its text.
    auto surround = pf::make<KRXAudioOption>("Français", "fr_CA", true);
    player->audio = {stereo, surround};
    player->selectedAudio = stereo;
    open();
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1]->text(), "Français" + GXLocalizedString("AC3SuffixForAlternateAudio"));
    EXPECT_TRUE(marked(*rows()[0]));
    // The track in use is not sent to the player again, but the choice still ends the picking: it
    // is the first of the two notices counted below.
    choose(*rows()[0]);
    EXPECT_TRUE(player->audioSet.empty()) << "the track in use is not chosen again";
    choose(*rows()[1]);
    EXPECT_EQ(player->audioSet, std::vector<pf::Ref<pf::Object>>{surround});
    // The region is cut from the stored default, so "fr_CA" is kept as "fr".
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->defaultAudioLanguage(), "fr");
    EXPECT_EQ(finals.size(), 2u);
    EXPECT_EQ(player->ac3.back(), true) << "surround again once the picking ends";

    // No idle run is needed here: the audio list is rebuilt while the notification is being
    // delivered, whereas subtitle notices wait for the main queue.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerSelectedAudioOptionChanged,
                                                                        player.get());
    EXPECT_TRUE(marked(*rows()[1])) << "reloaded at once";
}

TEST_F(GXChapterSubtitleAudioPickerTest, ASpeakerSwitchKeepsPlaybackPausedUntilItIsDoneAndFailsAfterTenSeconds) {
    // Three speakers are known to the system, while the rows below list a fourth, "gone", to stand
    // for one that vanished after the list was made. "far" is known but dimmed.
    speakers.uids = {"box", "kitchen", "far"};
    installSpeakerRows({{"box", false}, {"kitchen", false}, {"far", true}, {"gone", false}});
    open();
    // The player offers no tracks of its own, so the speaker tab is the one selected at the start.
    ASSERT_EQ(picker->selectedTabIdentifier(), GXChapterSubtitleAudioPickerControl::kSpeakersTab);
    EXPECT_EQ(list()->identifier(), "ChapterSpeakerList");
    EXPECT_EQ(speakers.discovery, std::vector<bool>{true});
    ASSERT_EQ(rows().size(), 4u);

    // Sounds made while opening are cleared away, which leaves one limit sound for each of the two
    // refused choices.
    ui().clearRecords();
    choose(*rows()[2]);
    choose(*rows()[3]);
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{17, 17})) << "a dimmed or vanished speaker only plays the limit";
    EXPECT_TRUE(speakers.routesAsked.empty());
    EXPECT_TRUE(finals.empty());

    // The speaker in use: done at once, playback goes on.
    choose(*rows()[0]);
    ASSERT_EQ(finals.size(), 1u);
    // No user info means no request to stay paused, in contrast to the switch that follows.
    EXPECT_TRUE(finals[0].isNull());

    // Another one: the spinner until the manager reports it, a hair before the time-out.
    choose(*rows()[1]);
    EXPECT_EQ(speakers.routesAsked, std::vector<std::string>{"kitchen"});
    ASSERT_TRUE(picker->spinner());
    ui().advance(9.9);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, nullptr);
    ASSERT_EQ(finals.size(), 2u);
    // The flag tells the receiver of the notice not to resume playback by itself after a real
    // switch.
    EXPECT_EQ(finals[1][kGXChapterSubtitleAudioPickerControlSelectionFinalizedShouldRemainPaused], pf::Value(true));
    // This moves the clock to 10.9 s after the choice, past the moment at which the time-out would
    // have fired.
    ui().advance(1);
    EXPECT_EQ(finals.size(), 2u) << "the answered switch has no time-out left";

    // No answer: at 10 s the spinner goes, the limit sounds, and the picker stays open.
    open();
    ui().clearRecords();
    choose(*rows()[1]);
    ui().advance(9.9);
    EXPECT_TRUE(picker->spinner());
    // 9.9 + 0.1 reaches 10 s exactly, and the time-out has to fire at that point, not after it.
    ui().advance(0.1);
    EXPECT_FALSE(picker->spinner());
    // The wish to stay paused is set for the switch, so a failed switch must take it back, or a
    // later close would leave the video paused.
    EXPECT_FALSE(picker->playbackShouldRemainPaused());
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{1, 1, 17}));
    EXPECT_EQ(picker->selectedTabIdentifier(), GXChapterSubtitleAudioPickerControl::kSpeakersTab);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, nullptr);
    EXPECT_EQ(finals.size(), 2u) << "a late answer no longer closes it";
    // The speaker list follows the manager's notices.
    GXControl* shown = contentChild();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXMelviraSpeakerUpdateNotification, nullptr);
    EXPECT_EQ(contentChild(), shown) << "the list is kept and given the new rows";
}

TEST_F(GXChapterSubtitleAudioPickerTest, PlayOnARowChoosesItAndTheScreenReaderTurnsSurroundOff) {
    player->subtitles = {subtitle("English", "en"), subtitle("French", "fr")};
    player->selectedSubtitle = player->subtitles[0];
    open();
    // The list opens on the selected first row, so one press down reaches French.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    ASSERT_EQ(player->subtitlesSet.size(), 1u);
    EXPECT_EQ(player->subtitlesSet[0], player->subtitles[1]);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused) << "play went to the row, not to the player";

    // Earlier entries are dropped, so the list below holds only what the screen reader causes.
    player->ac3.clear();
    GXSayline::shared()->setEnabled(true);
    EXPECT_EQ(player->ac3, std::vector<bool>{false}) << "the open picker hears the reader come on";
    open();
    EXPECT_EQ(player->ac3, (std::vector<bool>{false, false})) << "a picker made while it is on turns surround off too";
    // The screen reader switch is shared by the whole process, so it is also turned off here for
    // the tests that follow.
    GXSayline::shared()->setEnabled(false);
    EXPECT_EQ(player->ac3.size(), 2u) << "switching the reader off changes nothing";
}

namespace {

class GXOverlayPickerGallery : public GXChapterSubtitleAudioPickerTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The size has to be chosen before the base setup, whose first step is to bring up the UI.
        if (GetParam() == 1080) useSize(1920, 1080);
        GXChapterSubtitleAudioPickerTest::SetUp();
    }
    void shoot() {
        // Animations and pending layout are finished first, so that two runs photograph the same
        // state.
        ui().settle();
        shots.push_back(ui().screenshot());
    }
    std::vector<pf::Ref<pf::Image>> shots;
};

}  // namespace

TEST_P(GXOverlayPickerGallery, OverlayPickerGridAndList) {
    // The parameter is the number of lines; the overlay and its backdrop are sized from these
    // values.
    const double W = GetParam() == 1080 ? 1920 : 1280, H = GetParam() == 1080 ? 1080 : 720;
    // The description overlay over a picture, with the press-and-hold line.
    auto item = pf::make<DescribedItem>();
    item->name = "The Long Way Home";
    item->publisherName = "Lumen Pictures";
    item->longDescription = "Two brothers cross the country in an old van to bring their grandmother's piano home.";
    auto art = pf::make<CountingArtProxy>("gallery-art");
    art->loaded = pictureOfSize(200, 100);
    item->art = pf::IRef<GXImageProxy>(art);
    player->item = pf::IRef<GXMediaAsset>(item);
    player->subtitles = {subtitle("English", "en"), subtitle("French", "fr")};
    auto overlay = pf::make<GXDescriptionOverlayControl>();
    overlay->setPlayer(player);
    // The control works out its own frame from the screen size; the check after the shot makes
    // sure that showing it did not move it.
    overlay->setFrame(GXDescriptionOverlayControl::defaultFrameWithBounds({W, H}));
    auto screen = pf::make<GXController>();
    auto backdrop = pf::make<GXControl>();
    backdrop->setBackgroundColor(PFColor::colorWithRGBA(0.3, 0.35, 0.4, 1));
    backdrop->setFrame({0, 0, W, H});
    screen->setControls({backdrop, overlay});
    ui().pushController(screen);
    overlay->showOverlayWithLongTimeout();
    shoot();
    EXPECT_EQ(overlay->frame(), GXDescriptionOverlayControl::defaultFrameWithBounds({W, H}));

    // The picker with a chapter grid, then with the subtitle list.
    auto chapterArt = pf::make<CountingArtProxy>("chapter");
    chapterArt->loaded = pictureOfSize(160, 90);
    // The chapters join the subtitles set above, so the picker opens with chapters as its first
    // tab and subtitles as its second.
    for (int i = 0; i < 4; ++i)
        player->chapterList.push_back(chapter(i, "Part " + std::to_string(i + 1), pf::IRef<GXImageProxy>(chapterArt)));
    open();
    EXPECT_TRUE(dynamic_cast<GXScrollControl*>(contentChild()));
    shoot();
    // The argument is a position in the tab row, not a tab identifier, so the next line checks
    // which tab was reached.
    picker->tabControl()->selectTabItemAtIndex(1);
    ASSERT_EQ(picker->selectedTabIdentifier(), GXChapterSubtitleAudioPickerControl::kSubtitlesTab);
    EXPECT_TRUE(list());
    shoot();

    // Without chapters the subtitle tab is the first one and opens by itself; off as its only
    // entry brings up the explanatory note.
    player->chapterList.clear();
    player->subtitles = {pf::Ref<pf::Object>(KRXSubtitleOption::offSubtitleOption())};
    open();
    EXPECT_TRUE(picker->subtitleExplanatoryTextControl());
    shoot();

    // The shots are, in order, the overlay, the chapter grid, the subtitle list and the note. The
    // count is asserted before the sheet is made.
    ASSERT_EQ(shots.size(), 4u);
    vtest::writeGallerySheet(shots, "overlay-picker", GetParam());
    // Neighbouring shots must differ; two equal ones would mean that a step did not change what is
    // on the screen.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
}

// Runs the gallery once for each height; the value also goes into the sheet that is written.
INSTANTIATE_TEST_SUITE_P(Lines, GXOverlayPickerGallery, testing::Values(720, 1080));
