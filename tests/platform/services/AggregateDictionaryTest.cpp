/*
 * Writes counts and samples through one dictionary, saves them, and reads them back through
 * another made over the same path, since a new object can only know what reached the file. Each
 * test sets up its root before it asks for the file's path or for the shared dictionary, because
 * both depend on the root in force.
 */
#include "platform/services/AggregateDictionary.h"

#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using pf::AggregateDictionary;

TEST(AggregateDictionary, CountsAndSamplesGoOnInTheNextDictionaryOverTheSameFile) {
    vtest::TestRoot root;
    const std::string path = pf::boxPath(AggregateDictionary::kFilePath);
    {
        // The inner block drops this reference before the second dictionary is made, so the two
        // aren't held side by side.
        auto first = pf::make<AggregateDictionary>(path);
        first->incrementKey("com.zelto.vimmera.visit.Movies");
        first->incrementKey("com.zelto.vimmera.visit.Movies");
        first->setScalarValueForKey(7, "set");
        first->incrementKey("cleared");
        first->clearScalarKey("cleared");
        first->decrementKey("down");
        // Pushes two samples more than fit: 0.5, 1.5, 2.5 and so on. The first two fall out, which
        // leaves 2.5 in front and, at the back, the maximum plus 1.5.
        for (size_t i = 0; i < AggregateDictionary::kMaximumSamplesPerKey + 2; ++i)
            first->pushValueForDistributionKey(double(i) + 0.5, "samples");
        first->synchronize();
    }
    auto second = pf::make<AggregateDictionary>(path);
    EXPECT_EQ(second->scalarValueForKey("com.zelto.vimmera.visit.Movies"), 2);
    EXPECT_EQ(second->scalarValueForKey("set"), 7);
    EXPECT_EQ(second->scalarValueForKey("cleared"), 0);
    EXPECT_EQ(second->scalarValueForKey("down"), -1);
    std::vector<double> samples = second->distributionForKey("samples");
    ASSERT_EQ(samples.size(), AggregateDictionary::kMaximumSamplesPerKey);
    EXPECT_EQ(samples.front(), 2.5) << "the oldest samples make room";
    EXPECT_EQ(samples.back(), double(AggregateDictionary::kMaximumSamplesPerKey) + 1.5);

    // Counting goes on from the loaded 2, so the saved result is 3 and not 1.
    second->incrementKey("com.zelto.vimmera.visit.Movies");
    second->synchronize();
    EXPECT_EQ(pf::make<AggregateDictionary>(path)->scalarValueForKey("com.zelto.vimmera.visit.Movies"), 3);
}

// The box's dictionary, counted through by everyone, keeps its counts under the root in force.
TEST(AggregateDictionary, TheSharedDictionaryKeepsItsCountsUnderTheBoxRoot) {
    vtest::TestRoot root;
    auto& shared = AggregateDictionary::shared();
    // The shared dictionary lives as long as the process, so counts made under an earlier root
    // must not show here.
    EXPECT_EQ(shared.scalarValueForKey("com.zelto.vimmera.visit.Music"), 0) << "a new root starts from nothing";
    shared.incrementKey("com.zelto.vimmera.visit.Music");
    shared.synchronize();
    EXPECT_EQ(pf::make<AggregateDictionary>(pf::boxPath(AggregateDictionary::kFilePath))
                  ->scalarValueForKey("com.zelto.vimmera.visit.Music"),
              1);
}

TEST(AggregateDictionary, AnUnreadableFileIsSetAsideWithALogLineAndTheCountsStartAgain) {
    vtest::TestRoot root;
    // Capturing starts before the dictionary is made, or the line about the file could be missed.
    LogCapture log({kKRXSystemLog});
    const std::string path = pf::boxPath(AggregateDictionary::kFilePath);
    // Writing the file needs its folder, so the folder is made first from everything before the
    // last slash.
    ASSERT_TRUE(pf::createDirectory(path.substr(0, path.rfind('/')), true));
    // A property list with an array at the top, where keyed counts would need a dictionary.
    const std::string junk = "<plist><array><integer>1</integer></array></plist>";
    ASSERT_TRUE(pf::writeFileAtomically(path, junk));
    auto counts = pf::make<AggregateDictionary>(path);
    EXPECT_EQ(counts->scalarValueForKey("a"), 0);
    EXPECT_EQ(pf::readTextFile(path + ".corrupt").value_or(""), junk);
    std::vector<std::string> lines = log.linesOf(kKRXSystemLog);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("set aside unreadable file " + path), std::string::npos) << lines[0];
    // With the old file moved aside, the same path has to take a new save.
    counts->incrementKey("a");
    counts->synchronize();
    EXPECT_EQ(pf::make<AggregateDictionary>(path)->scalarValueForKey("a"), 1);
}

}  // namespace
