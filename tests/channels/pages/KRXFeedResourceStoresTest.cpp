/*
 * Checks two stores of named values, one held in memory and one saved to a property list. A value
 * set on the saved store normally travels in two steps: the main queue takes up the save, then the
 * store's own write queue puts it on disk, so a test runs both, in that order, before it looks at
 * the file. Results are judged from outside the store under test, by raw bytes, by a separate
 * Python process or by reading the same path again.
 */
#include "merchants/KRXDictionaryFeedResource.h"
#include "merchants/KRXPreferenceFeedResource.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Five passes that do not wait, so a block that queues another one on the main queue still gets it
// run in a later pass.
void runMainQueue() {
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.0);
}

// Runs what the main queue holds, then waits for the store's writes.
void flush(const pf::Ref<KRXPreferenceFeedResource>& store) {
    runMainQueue();
    // The empty block returns after the writes queued ahead of it. Those are queued only once the
    // main queue has run, so swapping the two steps would look at the file too early.
    store->prefsWriteQueue()->sync([] {});
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What another program reads from the file.
std::string externalRead(const std::string& path, const std::string& key) {
    // Path and key are pasted between single quotes for the shell, so neither may contain one. A
    // key absent from the file prints as None, and a file Python cannot read leaves the output
    // empty.
    std::string command = "python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); print(d.get(sys.argv[2]))' '" +
                          path + "' '" + key + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char buffer[256] = {};
    std::string out;
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The root is declared before the path because members are initialised in declaration order and
// the path is built from it. The log capture exists before a test opens its store, so messages
// from loading are caught too.
class KRXPreferenceFeedResourceTest : public ::testing::Test {
protected:
    vtest::TestRoot root;
    LogCapture log{"FEED_PARSER"};
    std::string path = root.path() + "/preferences.plist";
};

}  // namespace

TEST(KRXDictionaryFeedResource, StoresRemovesAndClears) {
    auto store = pf::make<KRXDictionaryFeedResource>();
    store->setFeedResourceNamed(pf::Value("v"), "a");
    store->setFeedResourceNamed(pf::Value(2), "b");
    // An empty name is ignored on writing and reads back as null, while a null value under a real
    // name removes the entry.
    store->setFeedResourceNamed(pf::Value("ignored"), "");
    EXPECT_EQ(store->feedResourceNamed("a"), pf::Value("v"));
    EXPECT_TRUE(store->feedResourceNamed("").isNull());
    store->setFeedResourceNamed(pf::Value(), "a");
    EXPECT_TRUE(store->feedResourceNamed("a").isNull());
    store->clearFeedResources();
    EXPECT_TRUE(store->feedResourceNamed("b").isNull());
}

TEST(KRXDictionaryFeedResource, ReaderOnAnotherThreadSeesWholeValues) {
    auto store = pf::make<KRXDictionaryFeedResource>();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            pf::Value value = store->feedResourceNamed("list");
            // Each stored array has the same number at both ends, such as {7, "x", 7}, so
            // differing ends or a wrong count would reveal a half-replaced value. Null is accepted
            // because the reader may run before the first write.
            if (!value.isNull() && (value.count() != 3 || value[size_t(0)] != value[size_t(2)])) ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i) store->setFeedResourceNamed(pf::Value::array({i, "x", i}), "list");
    // The flag has to be set before the join, since the reader loops until it sees it.
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(KRXPreferenceFeedResourceTest, BurstIsWrittenOnceInBinaryAndReadBack) {
    auto store = KRXPreferenceFeedResource::initWithPath(path);
    ASSERT_TRUE(store);
    for (int i = 0; i < 10; ++i) store->setFeedResourceNamed(pf::Value(i), "k" + std::to_string(i));
    EXPECT_FALSE(pf::fileExists(path)) << "nothing is written before the main queue runs";
    flush(store);
    // A store that found no file writes the binary format, recognised by its eight-byte signature.
    EXPECT_EQ(fileText(path).substr(0, 8), "bplist00");
    EXPECT_EQ(externalRead(path, "k9"), "9");
    // A null name schedules nothing: the file stays as it is.
    std::remove(path.c_str());
    store->setFeedResourceNamed(pf::Value(1), "");
    flush(store);
    EXPECT_FALSE(pf::fileExists(path));
    store->setFeedResourceNamed(pf::Value(), "k0");
    flush(store);
    auto reread = KRXPreferenceFeedResource::initWithPath(path);
    EXPECT_TRUE(reread->feedResourceNamed("k0").isNull());
    // The file was deleted above and only k0 was touched since, so finding k5 shows that a save
    // writes the whole set of values, not just the change.
    EXPECT_EQ(reread->feedResourceNamed("k5"), pf::Value(5));
}

TEST_F(KRXPreferenceFeedResourceTest, KeepsTheFormatOfTheFileItRead) {
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"a", pf::Value("b")}}), path, pf::PropertyListFormat::XML));
    auto store = KRXPreferenceFeedResource::initWithPath(path);
    EXPECT_EQ(store->feedResourceNamed("a"), pf::Value("b"));
    store->setFeedResourceNamed(pf::Value("d"), "c");
    flush(store);
    EXPECT_EQ(fileText(path).substr(0, 5), "<?xml");
    EXPECT_EQ(externalRead(path, "a"), "b");
    EXPECT_EQ(externalRead(path, "c"), "d");
}

TEST_F(KRXPreferenceFeedResourceTest, UnparsableFileStartsEmptyAndIsReplaced) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store opens the path.
    std::ofstream(path) << "not a property list";
    auto store = KRXPreferenceFeedResource::initWithPath(path);
    ASSERT_TRUE(store);
    auto lines = log.linesOf("FEED_PARSER");
    ASSERT_EQ(lines.size(), 1u);
    // A match at position 0 tests the beginning of the line only; the wording after "Error: " is
    // left open.
    EXPECT_EQ(lines[0].rfind("Could not de-serialize preference resource for path " + path + ". Error: ", 0), 0u) << lines[0];
    EXPECT_EQ(fileText(path + ".corrupt"), "not a property list") << "kept aside for a look later";
    store->setFeedResourceNamed(pf::Value("v"), "n");
    flush(store);
    EXPECT_EQ(externalRead(path, "n"), "v");
}

// A caller that promises its values are on disk when it returns (the markup kit's storages)
// writes at once, without the main queue.
TEST_F(KRXPreferenceFeedResourceTest, SynchronizeWritesThePendingChangesAtOnce) {
    auto store = KRXPreferenceFeedResource::initWithPath(path);
    store->setFeedResourceNamed(pf::Value("now"), "a");
    EXPECT_TRUE(store->synchronize());
    EXPECT_EQ(externalRead(path, "a"), "now");
    // With the file deleted, a write by the save still waiting on the main queue would show up as
    // a new file.
    std::remove(path.c_str());
    runMainQueue();
    EXPECT_FALSE(pf::fileExists(path)) << "the save asked of the main queue found nothing left to write";
    EXPECT_TRUE(store->synchronize()) << "nothing pending";
    EXPECT_FALSE(pf::fileExists(path));
    pf::setFileFaultForTesting(pf::FileOperation::Rename, 1);
    store->setFeedResourceNamed(pf::Value("later"), "b");
    EXPECT_FALSE(store->synchronize());
    pf::clearFileFaultsForTesting();
    EXPECT_TRUE(log.contains(3, "FEED_PARSER", "Could not write preferences to path " + path + "."));
}

TEST_F(KRXPreferenceFeedResourceTest, FailedWriteIsLoggedAndTheValuesGoWithTheNextSave) {
    auto store = KRXPreferenceFeedResource::initWithPath(path);
    pf::setFileFaultForTesting(pf::FileOperation::Rename, 1);
    store->setFeedResourceNamed(pf::Value("one"), "first");
    flush(store);
    pf::clearFileFaultsForTesting();
    EXPECT_TRUE(log.contains(3, "FEED_PARSER", "Could not write preferences to path " + path + "."));
    EXPECT_FALSE(pf::fileExists(path));
    // This second change asks for the next save, which must carry both the value that failed and
    // the new one.
    store->setFeedResourceNamed(pf::Value("two"), "second");
    flush(store);
    EXPECT_EQ(externalRead(path, "first"), "one");
    EXPECT_EQ(externalRead(path, "second"), "two");
}

TEST_F(KRXPreferenceFeedResourceTest, ReleasedStoreWritesItsPendingSave) {
    {
        // The inner scope holds the only reference in the test, so the file must be complete when
        // it ends, before the main queue has run at all.
        auto store = KRXPreferenceFeedResource::initWithPath(path);
        store->setFeedResourceNamed(pf::Value("kept"), "n");
    }
    EXPECT_EQ(externalRead(path, "n"), "kept");
    runMainQueue();  // the save the store had asked for finds it gone
    EXPECT_EQ(externalRead(path, "n"), "kept");
}

TEST_F(KRXPreferenceFeedResourceTest, WritesFromManyThreadsEndInOneFile) {
    auto store = KRXPreferenceFeedResource::initWithPath(path);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing it. Keys such
        // as "7-99" are distinct across threads, so 8 times 100 writes must leave 800 entries.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) store->setFeedResourceNamed(pf::Value(i), std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& writer : writers) writer.join();
    flush(store);
    pf::Value saved = pf::propertyListWithContentsOfFile(path);
    EXPECT_EQ(saved.count(), 800u);
    EXPECT_EQ(saved["7-99"], pf::Value(99));
}

TEST(KRXPreferenceFeedResource, EmptyPathGivesNoStore) { EXPECT_FALSE(KRXPreferenceFeedResource::initWithPath("")); }
