#include "vaz/vurozu-core/src/ZADO/MoviePlaydata.h"

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/ZADO/PlaydataMessages.h"
#include "tests/vaz/support/LibraryFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using duzuraz::zado::DownloadablePlaydata;
using duzuraz::zado::MoviePlaydata;

class PlaydataRecord : public vaztest::LibraryFixture {
protected:
    PlaydataRecord() {
        startSystemData();
        systemData().setCurrentDeviceAccount("current");
    }

    // The report of the stored-form example: title 42 played 2 s on one video stream.
    static MoviePlaydata example() {
        MoviePlaydata report(42, 0, 1000);
        report.accountKey = "acct1";
        report.currentPosition = 2000;
        report.currentServerTime = 1002;
        report.totalPlayed = 2000;
        report.downloadables.emplace_back(1, 2000, "vid");
        return report;
    }
    // Every report the text holds, read as the persistor reads its queue: until one fails.
    static std::vector<MoviePlaydata> readAll(std::string_view text) {
        std::vector<MoviePlaydata> out;
        while (std::optional<MoviePlaydata> report = MoviePlaydata::fromText(text)) out.push_back(*report);
        return out;
    }
    static void expectSame(const MoviePlaydata& read, const MoviePlaydata& written) {
        EXPECT_EQ(read.toText(), written.toText());
        EXPECT_EQ(read.accountKey, written.accountKey);
        EXPECT_EQ(read.lTicket, written.lTicket);
    }
};

TEST_F(PlaydataRecord, NewReportBelongsToTheCurrentAccountAndStartsWhereItStarted) {
    const MoviePlaydata report(7, 1500, 900);
    EXPECT_EQ(report.accountKey, "current");
    EXPECT_EQ(report.toText(), "current| | 7|0|1500|900|1500|900|0|0|");
}

TEST_F(PlaydataRecord, StoredFormIsExactAndReadsBack) {
    EXPECT_EQ(example().toText(), "acct1| | 42|2000|0|1000|2000|1002|0|1|dmlk| 2000|1|");

    MoviePlaydata full = example();
    full.lTicket = {'L', 0, 0xFF, '|', ' '};
    full.playdataType = 1;
    full.downloadables.emplace_back(0, 4294967295u, "a b|c");
    full.downloadables.emplace_back(2, 0, "");
    full.startServerTime = 4294967295u;
    for (const MoviePlaydata& written : {example(), full}) {
        const std::string stored = written.toText();
        std::string_view text = stored;
        std::optional<MoviePlaydata> read = MoviePlaydata::fromText(text);
        ASSERT_TRUE(read);
        expectSame(*read, written);
        EXPECT_TRUE(text.empty());
    }
}

TEST_F(PlaydataRecord, QueueTextReadsReportsInOrderAndStopsAtTheFirstThatBreaksOff) {
    MoviePlaydata second = example();
    second.accountKey = "acct2";
    second.movieId = 43;
    second.downloadables.emplace_back(0, 1999, "aud");
    const std::string first = example().toText();
    const std::string whole = first + second.toText();

    const std::vector<MoviePlaydata> both = readAll(whole);
    ASSERT_EQ(both.size(), 2u);
    expectSame(both[0], example());
    expectSame(both[1], second);

    // Cut anywhere, the text gives the reports that end before the cut and nothing of the rest.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<MoviePlaydata> read = readAll(std::string_view(whole).substr(0, cut));
        ASSERT_EQ(read.size(), cut >= first.size() ? 1u : 0u) << whole.substr(0, cut);
        if (!read.empty()) expectSame(read[0], example());
    }
}

TEST_F(PlaydataRecord, TextThatIsNoReportGivesNothing) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"a count the entries do not back", "acct1| | 42|0|0|0|0|0|0|4000000000|dmlk| 1|1|"},
        {"a number beyond 32 bits", "acct1| | 4294967296|0|0|0|0|0|0|0|"},
        {"a negative movie id", "acct1| | -1|0|0|0|0|0|0|0|"},
        {"letters for a number", "acct1| | 4x|0|0|0|0|0|0|0|"},
    };
    for (const auto& c : cases) {
        std::string_view text = c.text;
        EXPECT_FALSE(MoviePlaydata::fromText(text)) << c.what;
    }
}

TEST_F(PlaydataRecord, ReportWithoutStoredKeyTakesTheCurrentAccount) {
    std::string_view text = "| | 9|0|0|0|0|0|0|0|";
    std::optional<MoviePlaydata> read = MoviePlaydata::fromText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->accountKey, "current");
    EXPECT_EQ(read->movieId, 9u);
}

std::string written(const duzuraz::archiving::Entity& record) {
    auto archive = duzuraz::archiving::ArchiveFactory::getBufferedOutputArchive();
    *archive << record;
    return archive->getBuffer();
}

TEST_F(PlaydataRecord, RequestRoundsEveryTimeToTheNearestSecondAndKeepsTheListOrder) {
    MoviePlaydata report(42, 1499, 1000);
    report.currentPosition = 1500;
    report.currentServerTime = 1003;
    report.totalPlayed = 2499;
    report.playdataType = 1;
    report.downloadables = {DownloadablePlaydata(0, 499, "a"), DownloadablePlaydata(1, 2500, "v"),
                            DownloadablePlaydata(0, 500, "a2")};
    std::shared_ptr<duzuraz::zado::PlaydataRequest> request = report.makePlaydataRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->accountKey(), "current");
    EXPECT_EQ(request->movieId(), 42u);
    EXPECT_EQ(request->stopPosition(), 2u);
    EXPECT_EQ(request->totalPlayTime(), 2u);
    EXPECT_EQ(written(*request->getPlaybackTime()),
              "<zado:playbacktime><zado:total>2</zado:total><zado:videostreamplaytimes><zado:streamplaytime>"
              "<zado:downloadableid>v</zado:downloadableid><zado:playtime>3</zado:playtime></zado:streamplaytime>"
              "</zado:videostreamplaytimes><zado:audiostreamplaytimes><zado:streamplaytime><zado:downloadableid>a"
              "</zado:downloadableid><zado:playtime>0</zado:playtime></zado:streamplaytime><zado:streamplaytime>"
              "<zado:downloadableid>a2</zado:downloadableid><zado:playtime>1</zado:playtime></zado:streamplaytime>"
              "</zado:audiostreamplaytimes></zado:playbacktime>");
}

}  // namespace
