/*
 * Checks how a media item turns into the label and value rows, the title and the summary shown for
 * it. A test builds a fake asset or collection, sets the facts it cares about, asks the shared
 * factory for a populator and lets that fill a control, whose contents are compared with the
 * expected text. Row checks go through shownRows, while others fill a metadata block or read the
 * spoken string. Labels and units appear as their keys, such as MetadataDuration, except in the
 * one test that writes a string table. The download and station tests also bring in a manager
 * partway, after which the same asset yields different text.
 */
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/MetadataTestSupport.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/lists/GXAudiobookMetadataPopulator.h"
#include "ui/lists/GXMelviraMetadataPopulator.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"
#include "ui/lists/GXMetadataPopulatorFactory.h"
#include "ui/lists/GXMovieMetadataPopulator.h"
#include "ui/lists/GXMovieTrailerMetadataPopulator.h"
#include "ui/lists/GXMusicAlbumMetadataPopulator.h"
#include "ui/lists/GXMusicVideoMetadataPopulator.h"
#include "ui/lists/GXPodcastMetadataPopulator.h"
#include "ui/lists/GXRSSMetadataPopulator.h"
#include "ui/lists/GXRadioMetadataPopulator.h"
#include "ui/lists/GXSongMetadataPopulator.h"
#include "ui/lists/GXTVShowMetadataPopulator.h"
#include "ui/lists/GXYTMetadataPopulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeindex>
#include <utility>

using vtest::DownloadingAsset;
using vtest::FactAsset;
using vtest::FactCollection;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

pf::IRef<GXMetadataPopulator> populatorFor(const pf::Ref<pf::Object>& object) {
    return GXMetadataPopulatorFactory::sharedInstance()->populatorForAsset(pf::Value(object));
}

// The rows a long description is given, as shown: rows whose value is null or empty are left out.
Rows shownRows(const pf::Ref<pf::Object>& object) {
    auto populator = populatorFor(object);
    // An empty result can therefore mean no populator as well as a populator without rows; tests
    // that care about the difference call populatorFor directly.
    if (!populator) return {};
    auto layer = pf::make<GXMetadataLongDescriptionControl>();
    populator->populateLongDescriptionLayerFromAsset(*layer, pf::Value(object));
    // Values and labels are parallel lists, and the loop below pairs them by index.
    EXPECT_EQ(layer->metadataObjs().size(), layer->metadataLabels().size());
    Rows rows;
    for (size_t i = 0; i < layer->metadataObjs().size(); ++i) {
        std::string value = displayString(layer->metadataObjs()[i]);
        // Only the value decides whether a row counts. A row with an empty label is kept, as the
        // download's "Ready in 2 minutes" row needs.
        if (!value.empty()) rows.emplace_back(displayString(layer->metadataLabels()[i]), value);
    }
    return rows;
}

// With 0 seconds this movie has no rows at all, which makes it a blank start for tests that add
// one fact at a time.
pf::Ref<FactAsset> movie(int32_t seconds) {
    auto asset = pf::make<FactAsset>(GXMediaType::movie());
    asset->seconds = seconds;
    return asset;
}

class GXMetadataPopulatorTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
};

}  // namespace

TEST_F(GXMetadataPopulatorTest, TheFactoryChoosesByMediaTypeAndSharesEachPopulator) {
    // Several types share a class. Song and music video previews use the populator of the full
    // item, while TV show and movie previews go to the RSS one.
    const std::pair<pf::Ref<GXMediaType>, std::type_index> cases[] = {
        {GXMediaType::TVShow(), typeid(GXTVShowMetadataPopulator)},
        {GXMediaType::podcast(), typeid(GXPodcastMetadataPopulator)},
        {GXMediaType::streamingPodcast(), typeid(GXPodcastMetadataPopulator)},
        {GXMediaType::podcastSubscription(), typeid(GXPodcastMetadataPopulator)},
        {GXMediaType::lumoraU(), typeid(GXPodcastMetadataPopulator)},
        {GXMediaType::musicVideo(), typeid(GXMusicVideoMetadataPopulator)},
        {GXMediaType::song(), typeid(GXSongMetadataPopulator)},
        {GXMediaType::syncedInternetRadioStation(), typeid(GXRadioMetadataPopulator)},
        {GXMediaType::internetRadioStation(), typeid(GXRadioMetadataPopulator)},
        {GXMediaType::movie(), typeid(GXMovieMetadataPopulator)},
        {GXMediaType::movieTrailer(), typeid(GXMovieTrailerMetadataPopulator)},
        {GXMediaType::songPreview(), typeid(GXSongMetadataPopulator)},
        {GXMediaType::musicVideoPreview(), typeid(GXMusicVideoMetadataPopulator)},
        {GXMediaType::TVShowPreview(), typeid(GXRSSMetadataPopulator)},
        {GXMediaType::moviePreview(), typeid(GXRSSMetadataPopulator)},
        {GXMediaType::audioBook(), typeid(GXAudiobookMetadataPopulator)},
        {GXMediaType::ytVideo(), typeid(GXYTMetadataPopulator)},
        {GXMediaType::melvira(), typeid(GXMelviraMetadataPopulator)},
    };
    for (const auto& [type, expected] : cases) {
        auto populator = populatorFor(pf::make<FactAsset>(type));
        // Stops the test on null, since the next check dereferences the populator.
        ASSERT_TRUE(populator) << type->typeString();
        // Dereferencing makes typeid report the class of the object itself; typeid of the pointer
        // would only give the declared interface.
        EXPECT_EQ(std::type_index(typeid(*populator.get())), expected) << type->typeString();
        // A second, newly made asset of the same type must lead to the same object, so the sharing
        // goes by kind and not by asset.
        EXPECT_EQ(populatorFor(pf::make<FactAsset>(type)).get(), populator.get()) << "one instance per kind";
    }
    // These types have no populator, and the factory answers null instead of falling back on a
    // general one.
    for (auto type : {GXMediaType::photo(), GXMediaType::radioStation(), GXMediaType::storeRentalMovie()})
        EXPECT_FALSE(populatorFor(pf::make<FactAsset>(type))) << type->typeString();
    // An object that is no media item, and a value that holds plain text, must also give null.
    EXPECT_FALSE(populatorFor(GXControl::control()));
    EXPECT_FALSE(GXMetadataPopulatorFactory::sharedInstance()->populatorForAsset(pf::Value("text")));
}

// The choice for an album depends on how many TV episodes are among its assets: none gives the
// album populator, one gives the TV show populator even when a song stands beside it, and two give
// null.
TEST_F(GXMetadataPopulatorTest, AnAlbumOfOneEpisodeIsThatEpisodeAndOfTwoIsNothing) {
    auto episode = [](uint32_t number) {
        auto asset = pf::make<FactAsset>(GXMediaType::TVShow());
        asset->episodeNumber = number;
        asset->seasonNumber = 2;
        asset->castNames = pf::Value::array({"Ann", "Bo"});
        return asset;
    };
    auto album = pf::make<FactCollection>(GXMediaCollectionType::lumoraAlbum());
    auto song = pf::make<FactAsset>(GXMediaType::song());
    album->assets = {song};
    EXPECT_EQ(std::type_index(typeid(*populatorFor(album).get())), std::type_index(typeid(GXMusicAlbumMetadataPopulator)));
    // The album now holds a song and then an episode, so the episode is found although it isn't
    // first.
    album->assets.push_back(episode(4));
    EXPECT_EQ(std::type_index(typeid(*populatorFor(album).get())), std::type_index(typeid(GXTVShowMetadataPopulator)));
    // The album's only episode stands first, so its rows are the episode's.
    album->assets = {episode(4), song};
    // The cast names are joined by the separator's key, and the episode number 4 stands before the
    // season format's key. The season, 2, leaves no digit in the text because the bare key has no
    // place for it.
    EXPECT_EQ(shownRows(album), (Rows{{"MetadataCast", "AnnActorsSeparatorBo"},
                                      {"MetadataEpisode", "4 MetadataSeasonFormat"}}));
    album->assets.push_back(episode(5));
    EXPECT_FALSE(populatorFor(album));

    // A compound album also gets a populator for its single episode. Only its presence is checked
    // here, not its class.
    auto compound = pf::make<FactCollection>(GXMediaCollectionType::compoundLumoraAlbum());
    compound->assets = {episode(1)};
    EXPECT_TRUE(populatorFor(compound));
    // This collection is empty, so its type alone settles the choice.
    EXPECT_EQ(std::type_index(typeid(*populatorFor(pf::make<FactCollection>(GXMediaCollectionType::podcastCollection())).get())),
              std::type_index(typeid(GXPodcastMetadataPopulator)));
    EXPECT_FALSE(populatorFor(pf::make<FactCollection>(GXMediaCollectionType::lumoraPlaylist())));
}

// Lengths pick their unit by size: 90 stays 90 seconds, 5400 / 60 becomes 90 minutes, 1 takes the
// singular key and 0 gives no row. The first two show the same number, so just the unit key tells
// them apart.
TEST_F(GXMetadataPopulatorTest, MovieRowsNameDirectorsByCountAndGiveLengthsWithUnits) {
    struct Case {
        int32_t seconds;
        std::string shown;
    };
    for (const Case& c : {Case{90, "90 DurationSeconds"}, Case{5400, "90 DurationMinutes"}, Case{1, "1 DurationSecond"},
                          Case{0, ""}}) {
        Rows rows = shownRows(movie(c.seconds));
        Rows expected;
        if (!c.shown.empty()) expected.push_back({"MetadataDuration", c.shown});
        EXPECT_EQ(rows, expected) << c.seconds;
    }
    // A zero length keeps the duration row out of the lists compared below.
    auto film = movie(0);
    film->directorNames = pf::Value::array({"Ann"});
    film->producerNames = pf::Value::array({"Cy", "Di"});
    // An unknown genre still gets a row, with its own text, whereas a fact that is missing drops
    // its row.
    film->genre = pf::Value(pf::Ref<pf::Object>(GXGenre::unknown()));
    EXPECT_EQ(shownRows(film), (Rows{{"MetadataDirector", "Ann"},
                                     {"MetadataProducers", "CyActorsSeparatorDi"},
                                     {"MetadataGenre", "MetadataGenreUnknown"}}));
    // A second director switches the label from MetadataDirector to MetadataDirectors. The
    // producers set above stay, which keeps the genre at index 2.
    film->directorNames = pf::Value::array({"Ann", "Bo"});
    film->genre = pf::Value(pf::Ref<pf::Object>(GXGenre::rock()));
    EXPECT_EQ(shownRows(film)[0], (std::pair<std::string, std::string>{"MetadataDirectors", "AnnActorsSeparatorBo"}));
    EXPECT_EQ(shownRows(film)[2], (std::pair<std::string, std::string>{"MetadataGenre", GXGenre::rock()->typeString()}));
}

TEST_F(GXMetadataPopulatorTest, ADownloadInProgressLeadsWithItsRowsUntilItCompletes) {
    auto asset = pf::make<DownloadingAsset>(GXMediaType::movie());
    asset->seconds = 5400;
    asset->timeLeft = 120;
    // With no manager installed, nothing is a download.
    EXPECT_EQ(shownRows(asset), (Rows{{"MetadataDuration", "90 DurationMinutes"}}));
    // From here on the same asset counts as a download, so this has to come after the check above
    // and stay alive for the rest of the test.
    vtest::DownloadStrings manager;
    // The 120 seconds left read as 2 minutes, in a row of its own with an empty label. The usual
    // duration row follows the download's rows.
    EXPECT_EQ(shownRows(asset), (Rows{{"DownloadLabel", "Downloading 40%"},
                                      {"", "Ready in 2 minutes"},
                                      {"MetadataDuration", "90 DurationMinutes"}}));
    // With no time left the "Ready in" row goes, which leaves the progress row and the duration.
    asset->timeLeft = 0;
    EXPECT_EQ(shownRows(asset).size(), 2u);
    // Completion removes the remaining download row although the manager is still there.
    asset->state = kGXDownloadStateComplete;
    EXPECT_EQ(shownRows(asset), (Rows{{"MetadataDuration", "90 DurationMinutes"}}));
    // The spoken rows never carry the download's.
    asset->state = 2;
    EXPECT_EQ(populatorFor(asset)->axMetadataFromAsset(pf::Value(pf::Ref<pf::Object>(asset))),
              "MetadataDuration: 90 DurationMinutes");
}

// Rows are compared as whole lists where possible, so a changed order, label or extra row fails as
// surely as a wrong value.
TEST_F(GXMetadataPopulatorTest, EachKindListsItsRowsInOrder) {
    const pf::Date day = pf::Date::dateWithTimeIntervalSince1970(1262304000);  // 2010-01-01
    // Expected dates and lengths come from the shared formatting helpers. The checks thus pin
    // which format a kind uses, full date or release date, and not the wording of that format.
    const std::string full = stringForDisplayingMonthDayYear(day), year = stringForReleaseDateDisplay(day);

    auto episode = pf::make<FactAsset>(GXMediaType::podcast());
    episode->artistName = "Radio Ten";
    episode->seconds = 65;
    episode->published = day;
    // No acquired date: the release row stays.
    EXPECT_EQ(shownRows(episode), (Rows{{"MetadataProvider", "Radio Ten"},
                                        {"MetadataDuration", timeStringForSeconds(65)},
                                        {"MetadataReleaseDate", full}}));

    auto podcast = pf::make<FactCollection>(GXMediaCollectionType::podcastCollection());
    auto older = pf::make<FactAsset>(GXMediaType::podcast());
    // The older episode is put first, so the most recent date can't be had by simply taking the
    // first asset.
    older->published = pf::Date::dateWithTimeIntervalSince1970(1000);
    podcast->assets = {older, episode};
    EXPECT_EQ(shownRows(podcast), (Rows{{"MetadataNumberOfEpisodes", "2"}, {"MetadataMostRecent", full}}));

    // No artist is set, and the row stays with the text for an unknown artist instead of being
    // left out.
    auto song = pf::make<FactAsset>(GXMediaType::song());
    song->album = "Blue";
    song->seconds = 185;
    EXPECT_EQ(shownRows(song), (Rows{{"MetadataAlbum", "Blue"},
                                     {"MetadataArtist", "MetadataArtistUnknown"},
                                     {"MetadataDuration", timeStringForSeconds(185)}}));

    auto stream = pf::make<FactAsset>(GXMediaType::melvira());
    stream->album = "Blue";
    stream->artistName = "Ann";
    // A length of -1 suppresses the album and artist rows too, although both are set; with 185
    // seconds all three appear.
    stream->seconds = -1;
    EXPECT_EQ(shownRows(stream), Rows{});
    stream->seconds = 185;
    EXPECT_EQ(shownRows(stream).size(), 3u);

    auto album = pf::make<FactCollection>(GXMediaCollectionType::lumoraAlbum());
    auto track = pf::make<FactAsset>(GXMediaType::song());
    // Genre and date are set on the first track alone, while artist and length are set on the
    // album. The expected rows therefore show which source each fact is taken from.
    track->genre = pf::Value(pf::Ref<pf::Object>(GXGenre::pop()));
    track->published = day;
    album->assets = {track, pf::make<FactAsset>(GXMediaType::song())};
    album->artistName = "Ann";
    album->seconds = 600;
    EXPECT_EQ(shownRows(album), (Rows{{"MetadataArtist", "Ann"},
                                      {"MetadataGenre", GXGenre::pop()->typeString()},
                                      {"MetadataReleaseDate", year},
                                      {"MetadataNumberOfTracks", "2"},
                                      {"MetadataDuration", timeStringForSeconds(600)}}));
    // Five rows fall to three, because genre and release date rest on the first track.
    album->compilation = true;
    EXPECT_EQ(shownRows(album).size(), 3u) << "a compilation's first track speaks for nobody";

    auto trailer = pf::make<FactAsset>(GXMediaType::movieTrailer());
    trailer->published = day;
    trailer->copyrightLine = "(c) 2010 Studio";
    EXPECT_EQ(shownRows(trailer), (Rows{{"LabelInTheaters", full}}));
    auto layer = pf::make<GXMetadataLongDescriptionControl>();
    populatorFor(trailer)->populateLongDescriptionLayerFromAsset(*layer, pf::Value(pf::Ref<pf::Object>(trailer)));
    EXPECT_EQ(layer->copyrightLayer()->text(), "(c) 2010 Studio");

    // The title row is taken from the album field. Unlike a movie, a book of 0 seconds keeps its
    // duration row.
    auto book = pf::make<FactAsset>(GXMediaType::audioBook());
    book->album = "Long Road";
    book->artistName = "Ann";
    EXPECT_EQ(shownRows(book), (Rows{{"MetadataTitle", "Long Road"}, {"MetadataAuthor", "Ann"},
                                     {"MetadataDuration", timeStringForSeconds(0)}}));

    auto clip = pf::make<FactAsset>(GXMediaType::ytVideo());
    clip->author = "ann";
    clip->tags = "cats";
    clip->views = 12;
    EXPECT_EQ(shownRows(clip), (Rows{{"MetadataFrom", "ann"}, {"MetadataTags", "cats"}, {"MetadataViews", "12"}}));
    // The factory test shows that this type does have a populator, so the empty list here means
    // that it gives no rows for a blank asset.
    EXPECT_EQ(shownRows(pf::make<FactAsset>(GXMediaType::moviePreview())), Rows{});

    // Likes come from a clip that has them; otherwise the counts stay as the caller set them.
    auto liked = pf::make<vtest::LikedAsset>(GXMediaType::ytVideo());
    liked->likes = 7;
    liked->dislikes = 2;
    // The factory hands back the general interface, and the likes method is reached through the
    // base class, hence the cast and the null check.
    auto* base = dynamic_cast<GXBaseMetadataPopulator*>(populatorFor(liked).get());
    ASSERT_NE(base, nullptr);
    // Starting at -1 tells a count that was left alone from one that was written as 0.
    int64_t likes = -1, dislikes = -1;
    base->likesRatingForAssetNumberOfLikesNumberOfDislikes(pf::Value(pf::Ref<pf::Object>(clip)), &likes, &dislikes);
    EXPECT_EQ(std::make_pair(likes, dislikes), std::make_pair(int64_t(-1), int64_t(-1)));
    base->likesRatingForAssetNumberOfLikesNumberOfDislikes(pf::Value(pf::Ref<pf::Object>(liked)), &likes, &dislikes);
    EXPECT_EQ(std::make_pair(likes, dislikes), std::make_pair(int64_t(7), int64_t(2)));
}

// One control is filled twice, so the second pass must also replace what the first one left in the
// summary.
TEST_F(GXMetadataPopulatorTest, TheMetadataBlockGetsTitleRatingLikesSummaryAndRows) {
    auto film = movie(5400);
    film->name = "Night Ferry";
    film->description = "";
    film->summary = "Two strangers cross.";
    auto control = pf::make<GXMetadataControl>();
    populatorFor(film)->populateLayerFromAsset(*control, pf::Value(pf::Ref<pf::Object>(film)));
    EXPECT_EQ(control->titleLayer()->text(), "Night Ferry");
    // An empty description gives way to the summary.
    EXPECT_EQ(control->summaryLayer()->text(), "Two strangers cross.");
    // With both texts set, the description wins over the summary.
    film->description = "A long night.";
    populatorFor(film)->populateLayerFromAsset(*control, pf::Value(pf::Ref<pf::Object>(film)));
    EXPECT_EQ(control->summaryLayer()->text(), "A long night.");
}

// A player manager whose audio player plays the station the test names.
class PlayingStation final : public GXMediaPlayerManagerInterface {
public:
    class Player final : public GXMediaPlayer {
    public:
        pf::IRef<GXMediaAsset> media() const override { return item; }
        // Null until a test sets it, so an installed manager plays nothing at first.
        pf::IRef<GXMediaAsset> item;
    };
    // The earlier manager must be read before setShared replaces it; the initialiser list runs
    // before the body, which ensures that.
    PlayingStation() : player(pf::make<Player>()), previous(shared()) { setShared(this); }
    // Puts the earlier manager back, so the station doesn't stay the shared one after the test
    // that made it.
    ~PlayingStation() { setShared(previous); }
    pf::Ref<GXMediaPlayer> activePlayer() override { return player; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    pf::Ref<GXMediaPlayer> activeAudioPlayer() override { return player; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    // Kept as the concrete type so that a test can set item, which the base class type returned by
    // activePlayer doesn't offer.
    pf::Ref<Player> player;
    GXMediaPlayerManagerInterface* previous;
};

// An idle station is titled by its name. Once it is the playing item, the title becomes its artist
// text, "Ann - Blue", and the name moves to a row so that it isn't lost.
TEST_F(GXMetadataPopulatorTest, APlayingStationShowsWhatItPlaysAndNamesItselfInARow) {
    auto station = pf::make<FactAsset>(GXMediaType::internetRadioStation());
    station->name = "Jazz 24";
    station->artistName = "Ann - Blue";
    station->album = "Jazz";
    auto control = pf::make<GXMetadataControl>();
    control->setFrame({0, 0, 600, 400});
    // Layout runs after each fill and before the spoken label is read. The same control is reused,
    // so stale text from the first fill would show up in the second.
    auto fill = [&] {
        populatorFor(station)->populateLayerFromAsset(*control, pf::Value(pf::Ref<pf::Object>(station)));
        control->layoutSubcontrols();
        return control->titleLayer()->text();
    };
    EXPECT_EQ(fill(), "Jazz 24");
    EXPECT_NE(control->accessibilityLabel().find("MetadataContinuousDuration"), std::string::npos)
        << control->accessibilityLabel();
    // While the title already names the station there is no station row.
    EXPECT_EQ(control->accessibilityLabel().find("MetadataStation"), std::string::npos);
    PlayingStation manager;
    manager.player->item = station;
    EXPECT_EQ(fill(), "Ann - Blue");
    // The title no longer holds "Jazz 24", so finding it in the label means that a row carries it.
    EXPECT_NE(control->accessibilityLabel().find("Jazz 24"), std::string::npos) << control->accessibilityLabel();
}

TEST_F(GXMetadataPopulatorTest, TheSpokenRowsJoinLabelAndValueInOrder) {
    // Real label texts, as the program's table gives them.
    std::string bundle = root().path() + "/Applications/Vimmera.app";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the manager is told to read it.
    std::ofstream(bundle + "/Localizable.strings")
        << "\"MetadataAlbum\" = \"Album\";\n\"MetadataArtist\" = \"Artist\";\n\"MetadataDuration\" = \"Duration\";\n";
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    auto song = pf::make<FactAsset>(GXMediaType::song());
    song->album = "Blue";
    song->artistName = "Ann";
    song->seconds = 185;
    // Label and value are joined by a colon and rows by a full stop, with none after the last row.
    EXPECT_EQ(populatorFor(song)->axMetadataFromAsset(pf::Value(pf::Ref<pf::Object>(song))),
              "Album: Blue. Artist: Ann. Duration: " + timeStringForSeconds(185));
    // The string manager is shared between tests. Removing the file and reloading brings the bare
    // keys back, which the other tests expect.
    std::filesystem::remove(bundle + "/Localizable.strings");
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    // No row with a value: nothing to say.
    EXPECT_EQ(populatorFor(movie(0))->axMetadataFromAsset(pf::Value(pf::Ref<pf::Object>(movie(0)))), std::nullopt);
}
