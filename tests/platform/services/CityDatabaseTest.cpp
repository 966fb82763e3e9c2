/*
 * Feeds the city database a small zone table and checks which lines become cities, how they are
 * named and how a search finds and orders them. The fixture writes the table under its own root
 * and points the process-wide database at it, then undoes that afterwards. Zone display names are
 * tested apart from the fixture, with fixed dates in winter and summer.
 */
#include "platform/services/CityDatabase.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A zone table of the test's own, read as the city database while it lives.
class CityDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root.pathFor("zoneinfo"));
        // The stream is a temporary that closes at the end of this statement, so the whole table
        // is on disk before the database is pointed at it.
        std::ofstream(root.pathFor("zoneinfo/zone.tab"))
            << "# tzdb timezone descriptions\n"
               "DE\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
               "DE\t+4742+00841\tEurope/Busingen\tBusingen\n"
               "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires (BA, CF)\n"
               "US\t+381515-0854534\tAmerica/Kentucky/Louisville\tEastern - KY (Louisville area)\n"
               "US\t+381515-0854535\tAmerica/Louisville\tan older name of the same city\n"
               "FR\t+4852+00220\tEurope/Paris\n"
               "XX\t+0000+00000\t../etc/passwd\tnot a zone\n"
               "XX\t+0000+00000\t/etc/passwd\n"
               "DE\t+0000+00000\n"
               "GERMANY\t+5230+01322\tEurope/Berlin\n"
               "\n";
        pf::CityDatabase::setZoneInfoRootForTesting(root.pathFor("zoneinfo"));
    }
    // The database outlives the test, so this test's folder must not stay its source for whatever
    // runs next.
    void TearDown() override { pf::CityDatabase::setZoneInfoRootForTesting(""); }

    // Gives "Berlin, Germany Europe/Berlin" for one city. The identifier is added because two
    // cities can share a displayed name, and the order is kept so that cases can check it.
    static std::vector<std::string> names(const std::vector<pf::City>& cities) {
        std::vector<std::string> listed;
        for (const auto& city : cities) listed.push_back(city.displayNameIncludingCountry(true) + " " + city.classicIdentifier);
        return listed;
    }

    vtest::TestRoot root;
    // The same object serves every test, so it has to follow a change of root and can't keep the
    // cities it read before.
    pf::CityDatabase& database = pf::CityDatabase::shared();
};

TEST_F(CityDatabaseTest, EachWellFormedLineIsACityNamedAfterItsZone) {
    auto berlin = database.cityForClassicIdentifier("Europe/Berlin");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->timeZoneName, "Europe/Berlin");
    EXPECT_EQ(berlin->countryCode, "DE");
    EXPECT_EQ(berlin->displayNameIncludingCountry(false), "Berlin");
    EXPECT_EQ(berlin->displayNameIncludingCountry(true), "Berlin, Germany");

    // The name comes from the last part of the zone with the underscore turned into a space; the
    // "(BA, CF)" of the table's comment must not appear.
    auto buenosAires = database.defaultCityForTimeZone("America/Argentina/Buenos_Aires");
    ASSERT_TRUE(buenosAires);
    EXPECT_EQ(buenosAires->displayNameIncludingCountry(true), "Buenos Aires, Argentina");
    // Paris's line has no comment; short lines, bad codes and zone names that are paths are left out.
    EXPECT_TRUE(database.cityForClassicIdentifier("Europe/Paris"));
    // The six are Berlin, Busingen, Buenos Aires, Paris and two Louisvilles. The GERMANY line
    // repeats Berlin's zone, so accepting its overlong code could show up as a seventh city.
    EXPECT_EQ(database.allCities().size(), 6u);
    EXPECT_FALSE(database.cityForClassicIdentifier("../etc/passwd"));
    EXPECT_FALSE(database.defaultCityForTimeZone("/etc/passwd"));
    EXPECT_FALSE(database.defaultCityForTimeZone("Europe/Madrid"));
}

TEST_F(CityDatabaseTest, SearchMatchesTheStartOfTheNameIgnoringCaseAndAccents) {
    // Results are compared in order. "bu" lists Buenos Aires before Busingen though the table has
    // them the other way round, so matches are sorted by name. "erlin" fails because it isn't at
    // the start, and "Berlin and more" because it is longer than the name.
    struct Case {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"ber", {"Berlin, Germany Europe/Berlin"}},
        {"BÉR", {"Berlin, Germany Europe/Berlin"}},
        {"bu", {"Buenos Aires, Argentina America/Argentina/Buenos_Aires", "Busingen, Germany Europe/Busingen"}},
        {"Büs", {"Busingen, Germany Europe/Busingen"}},
        {"buenos a", {"Buenos Aires, Argentina America/Argentina/Buenos_Aires"}},
        {"erlin", {}},
        {"", {}},
        {"Berlin and more", {}},
        // Equal names with country keep the identifiers' order.
        {"lou", {"Louisville, United States America/Kentucky/Louisville", "Louisville, United States America/Louisville"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(database.citiesMatchingName(c.text)), c.found) << c.text;
}

TEST_F(CityDatabaseTest, AMissingTableHasNoCities) {
    // SetUp has already installed a good table, so this also checks that moving the root leaves
    // none of its cities behind.
    pf::CityDatabase::setZoneInfoRootForTesting(root.pathFor("nothing-here"));
    EXPECT_TRUE(database.allCities().empty());
    EXPECT_TRUE(database.citiesMatchingName("ber").empty());
}

TEST(CityDatabaseZoneNames, ZonesAreNamedInTheirStandardOrDaylightForm) {
    const pf::Date january = pf::Date::dateWithTimeIntervalSince1970(1768478400);  // 15 January 2026
    const pf::Date july = pf::Date::dateWithTimeIntervalSince1970(1784116800);     // 15 July 2026
    // Argentina keeps standard time in July, so the date alone doesn't decide the form. A zone
    // that isn't known comes back as the text that was passed in. The French name has typographic
    // apostrophes, and the comparison is exact.
    struct Case {
        const char* zone;
        pf::Date at;
        const char* language;
        const char* name;
    } cases[] = {
        {"Europe/Berlin", january, "en", "Central European Standard Time"},
        {"Europe/Berlin", july, "en", "Central European Summer Time"},
        {"Europe/Berlin", july, "fr", "heure d’été d’Europe centrale"},
        {"America/Argentina/Buenos_Aires", july, "en", "Argentina Standard Time"},
        {"Not/AZone", july, "en", "Not/AZone"},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::timeZoneDisplayName(c.zone, c.at, c.language), c.name) << c.zone;
}

}  // namespace
