/*
 * Tests the path of an update asset from a signed catalogue through download, verification and
 * unpacking to installation and purge. Each fixture test runs against a local update server whose
 * signing key and certificate authority are put in place for the test. Queries and downloads
 * answer on other threads: runQuery and waitForCompletion block for one answer, while
 * ProgressRecorder gathers the reports of a whole download. The final tests work without the
 * server, on archive data in memory and on folders written by hand. Keys, trust anchors, free
 * space, log sink and clock are set for the whole process and must be put back.
 */
#include "platform/assets/ASArchive.h"
#include "platform/assets/ASAsset.h"
#include "platform/assets/ASAssetQuery.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXLog.h"
#include "tests/support/TestRoot.h"
#include "tests/support/assets/SilentListener.h"
#include "tests/support/assets/UpdateServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <condition_variable>
#include <filesystem>

namespace {

using pf::Value;

// What a progress handler saw, in order: "operation" or "operation!code" for errors.
struct ProgressRecorder {
    // Guards the two lists below, because reports come in from another thread while the test waits
    // or takes a snapshot.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    // Gets the fraction of each error-free download report, even where events merges a run into
    // one entry. A report without a fraction is kept as -1, and clear() leaves this list alone.
    std::vector<double> downloadFractions;

    // The returned handler holds a plain pointer to this recorder, so the recorder must outlive
    // the asset's reports.
    ASAsset::ProgressHandler handler() {
        return [this](const Value& state, const pf::Ref<pf::Error>& error) {
            std::lock_guard lock(mutex);
            std::string op = state[ASStateOperation].stringValue();
            if (op == ASOperationDownloadingAsset && !error) {
                downloadFractions.push_back(state[ASStateOperationProgress].doubleValue(-1));
                // How many reports a download makes depends on timing, so repeats are merged to
                // give tests a fixed sequence. No waiter needs waking for a repeat, as the list
                // hasn't changed.
                if (!events.empty() && events.back() == op) return;  // one entry per run of reports
            }
            // Verifying and unarchiving are merged in the same way. An error isn't merged: two
            // download reports followed by error 11 give the entries "operation" and
            // "operation!11".
            if ((op == ASOperationVerifyingAsset || op == ASOperationUnarchivingAsset) && !error &&
                !events.empty() && events.back() == op)
                return;
            events.push_back(error ? op + "!" + std::to_string(error->code()) : op);
            changed.notify_all();
        };
    }
    // Waits (a real-time cap only against a hang) for an event that ends the download's phase.
    bool waitForEnd() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] {
            if (events.empty()) return false;
            // Looks at the newest event alone. An exclamation mark means an error in whichever
            // phase, and the other three names end a phase without one.
            const std::string& last = events.back();
            return last.find('!') != std::string::npos || last == ASOperationDownloadPaused ||
                   last == ASOperationCompleted || last == ASOperationStalled;
        });
    }
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return events;
    }
    // Needed between two phases of one download. Otherwise waitForEnd would find the pause that
    // ended the first phase and return at once.
    void clear() {
        std::lock_guard lock(mutex);
        events.clear();
    }
};

// Runs a query and blocks until its answer arrives. The error argument must not be null: it is
// overwritten on each answer, so a successful query clears an earlier error.
std::vector<pf::Ref<ASAsset>> runQuery(const pf::Ref<ASAssetQuery>& query, pf::Ref<pf::Error>* error) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<pf::Ref<ASAsset>> result;
    query->startQuery([&](std::vector<pf::Ref<ASAsset>> assets, pf::Ref<pf::Error> e) {
        std::lock_guard lock(mutex);
        result = std::move(assets);
        *error = e;
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    // The flag covers an answer that arrives before the wait starts, which a bare wait on the
    // condition would miss. The time limit turns a lost answer into a failed check instead of a
    // hang.
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return finished; }));
    return result;
}

// Gives each test its own root and update server, and points the asset code at them. The members
// outlive TearDown, which matters for the log sink, since it writes into this object.
class ASAssetTest : public testing::Test {
protected:
    void SetUp() override {
        // All three settings are needed before a query can succeed: the key for the catalogue's
        // signature, the authority for the TLS connection and the address of the catalogue.
        as::setSigningKeyForTesting(_server.publicKeyPEM());
        as::setExtraTrustAnchorFileForTesting(_server.caFile());
        ASSetAssetServerURLForAssetType(_server.url("catalogue.xml"), kASAssetTypeSoftwareUpdate);
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            // Log lines can come from other threads, hence the mutex here and in logged().
            std::lock_guard lock(_logMutex);
            _log.push_back(line.message);
        });
    }
    void TearDown() override {
        KRXLogSetTestSink(nullptr);
        // nullopt takes the test key away again, which isn't the same as setting a key without
        // content, as one of the refused catalogues does.
        as::setSigningKeyForTesting(std::nullopt);
        as::setExtraTrustAnchorFileForTesting("");
        KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(std::nullopt);
        // Also covers a test that stopped at a failed ASSERT before it could remove its manual
        // clock.
        pf::Clock::setCurrent(nullptr);
    }

    // An entry for an archive published at `path`; `digestOf` replaces the archive's bytes in
    // the digest when given.
    Value entryFor(const std::string& path, const std::string& archive, std::optional<std::string> digestOf = {},
                   int64_t unarchived = 4096) {
        // The sizes matter as much as the digest: the download size is the archive's real length,
        // while the unpacked size is whatever the caller announces. Together they set the disk
        // space wanted, and the announced size also limits the unpacking.
        return Value::dictionary({{"OSVersion", "7.1"},
                                  {"Build", "12B20"},
                                  {"SupportedDevices", Value::array({"Box4,1"})},
                                  {ASAttributePayloadURL, path},
                                  {ASAttributePayloadSHA256, vtest::UpdateServer::sha256Hex(digestOf.value_or(archive))},
                                  {ASAttributeDownloadSize, int64_t(archive.size())},
                                  {ASAttributeUnarchivedSize, unarchived}});
    }
    // Publishes the entries under the fixture's catalogue name, replacing the previous catalogue,
    // and queries it. The result is null unless exactly one asset comes back, so callers must
    // check it before use.
    pf::Ref<ASAsset> onlyAsset(const Value& entries, bool signedRight = true) {
        _server.publishCatalogue("catalogue.xml", entries, signedRight);
        auto query = pf::make<ASAssetQuery>(kASAssetTypeSoftwareUpdate);
        pf::Ref<pf::Error> error;
        auto assets = runQuery(query, &error);
        EXPECT_FALSE(error) << (error ? error->description() : "");
        return assets.size() == 1 ? assets[0] : nullptr;
    }
    bool logged(const std::string& message) {
        std::lock_guard lock(_logMutex);
        // Compares whole messages, so expected lines have to be written out with their
        // punctuation.
        return std::find(_log.begin(), _log.end(), message) != _log.end();
    }
    // Every file under the root, relative to it.
    std::vector<std::string> filesUnderRoot() {
        std::vector<std::string> files;
        // Folders are listed too, since the iterator visits them like files. The list is sorted
        // because the order of iteration isn't fixed.
        for (auto& e : std::filesystem::recursive_directory_iterator(_root.path()))
            files.push_back(std::filesystem::relative(e.path(), _root.path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    vtest::TestRoot _root;
    vtest::UpdateServer _server;
    std::mutex _logMutex;
    std::vector<std::string> _log;
};

// A description from which the server builds the tar archive. The third name begins with "./",
// which must unpack to private/etc/hosts just as the plain form would.
const char* kGoodPayload = R"([{"name": "System", "type": "dir"},
                                {"name": "System/version.txt", "data": "7.1"},
                                {"name": "./private/etc/hosts", "data": "127.0.0.1 box"}])";

TEST_F(ASAssetTest, SignedCatalogueListsTheEntriesThePredicateSelects) {
    std::string archive = _server.publishArchive("payload.tar", kGoodPayload);
    // Same payload but for another device, so only the predicate can drop this entry. The next one
    // fits the device and falls out because of its plain http address. One of three entries
    // remains.
    Value other = entryFor("payload.tar", archive);
    other.setObjectForKey(Value::array({"Box3,1"}), "SupportedDevices");
    Value unusable = entryFor("http://127.0.0.1/payload.tar", archive);  // plain http: left out
    _server.publishCatalogue("catalogue.xml", Value::array({entryFor("payload.tar", archive), other, unusable}));

    auto query = pf::make<ASAssetQuery>(kASAssetTypeSoftwareUpdate);
    // The wanted value comes first and the attribute's name second. The attribute is a list, so
    // the entry matches when the list contains the value.
    query->setPredicate({"Box4,1", "SupportedDevices"});
    pf::Ref<pf::Error> error;
    auto assets = runQuery(query, &error);
    ASSERT_FALSE(error) << error->description();
    ASSERT_EQ(assets.size(), 1u);
    // The entry holds just "payload.tar"; the asset shows the full address, resolved against the
    // server.
    EXPECT_EQ(assets[0]->attributes()[ASAttributePayloadURL].stringValue(), _server.url("payload.tar"));
    EXPECT_EQ(assets[0]->state(), kASAssetStateNotPresent);
    EXPECT_FALSE(assets[0]->localURL());
}

TEST_F(ASAssetTest, CataloguesThatDoNotCountAreRefusedWithTheirOwnCodes) {
    std::string archive = _server.publishArchive("payload.tar", kGoodPayload);
    struct Case {
        const char* name;
        // Runs after the good settings have been put back, so it has to change only the one thing
        // its case is about.
        std::function<void()> arrange;
        int64_t code;
        // Null where the case checks the error code and no log line.
        const char* logLine;
    };
    Case cases[] = {
        {"bad signature", [&] { _server.publishCatalogue("catalogue.xml", Value::array({entryFor("payload.tar", archive)}), false); },
         kASErrorCatalogueSignatureRefused, "Update catalogue refused: signature does not verify"},
        {"other key", [&] {
             // The catalogue is signed correctly here. It is the expected key that differs, and
             // the result is the same refusal as for a bad signature.
             _server.publishCatalogue("catalogue.xml", Value::array({entryFor("payload.tar", archive)}));
             as::setSigningKeyForTesting(_server.otherPublicKeyPEM());
         }, kASErrorCatalogueSignatureRefused, "Update catalogue refused: signature does not verify"},
        {"no key built in", [&] {
             _server.publishCatalogue("catalogue.xml", Value::array({entryFor("payload.tar", archive)}));
             as::setSigningKeyForTesting(std::string());
         }, kASErrorCatalogueSignatureRefused, "Update catalogue refused: no signing key built in."},
        {"http server", [&] {
             ASSetAssetServerURLForAssetType("http://127.0.0.1:1/catalogue.xml", kASAssetTypeSoftwareUpdate);
         }, kASErrorInsecureURL, nullptr},
        {"no server", [&] { ASSetAssetServerURLForAssetType("", kASAssetTypeSoftwareUpdate); }, kASErrorNoServerURL, nullptr},
        {"missing signature", [&] {
             // The catalogue itself can still be fetched, but its .sig file can't. That counts as
             // unavailable and not as a refused signature, because there is nothing to check.
             _server.publishCatalogue("catalogue.xml", Value::array({}));
             std::filesystem::remove(std::filesystem::path(_server.caFile()).parent_path() / "www/catalogue.xml.sig");
         }, kASErrorCatalogueUnavailable, nullptr},
        {"untrusted server", [&] {
             _server.publishCatalogue("catalogue.xml", Value::array({}));
             // Without the extra anchor the server's certificate isn't trusted, so the TLS
             // connection fails before a catalogue is read.
             as::setExtraTrustAnchorFileForTesting("");
         }, kASErrorCatalogueUnavailable, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases overwrite the key, the anchors and the address, so all three are set anew for
        // each round. Without this a case could fail for the reason of the one before it.
        as::setSigningKeyForTesting(_server.publicKeyPEM());
        as::setExtraTrustAnchorFileForTesting(_server.caFile());
        ASSetAssetServerURLForAssetType(_server.url("catalogue.xml"), kASAssetTypeSoftwareUpdate);
        c.arrange();
        pf::Ref<pf::Error> error;
        auto assets = runQuery(pf::make<ASAssetQuery>(kASAssetTypeSoftwareUpdate), &error);
        EXPECT_TRUE(assets.empty());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ASErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        if (c.logLine) {
            EXPECT_TRUE(logged(c.logLine));
        }
    }
}

// A root whose services carry keys of their own trusts its own update-signing key and TLS
// anchors in place of what the program was built with; the same catalogue under another key
// stays refused.
TEST_F(ASAssetTest, ARootsOwnTrustMaterialVerifiesItsCatalogues) {
    // The fixture's overrides are withdrawn first. With them in place the queries would succeed
    // without the root's files being used.
    as::setSigningKeyForTesting(std::nullopt);
    as::setExtraTrustAnchorFileForTesting("");
    _server.publishCatalogue("catalogue.xml", Value::array({}));
    ASSERT_TRUE(pf::createDirectory(_root.pathFor("etc/trust"), true));
    auto ca = pf::readTextFile(_server.caFile());
    ASSERT_TRUE(ca);
    ASSERT_TRUE(pf::writeFileAtomically(pf::boxPath(pf::services::kRootTrustAnchors), *ca));
    // The key file is replaced between two queries in the same process, so the second round also
    // shows that a changed key takes effect without a restart.
    for (bool rightKey : {true, false}) {
        SCOPED_TRACE(rightKey ? "the root's key" : "another key");
        std::string key = rightKey ? _server.publicKeyPEM() : _server.otherPublicKeyPEM();
        ASSERT_TRUE(pf::writeFileAtomically(pf::boxPath(pf::services::kRootUpdateSigningKey), key));
        // True for both keys: it says that a key is there, not that it fits the catalogue.
        EXPECT_TRUE(as::hasSigningKey());
        pf::Ref<pf::Error> error;
        auto assets = runQuery(pf::make<ASAssetQuery>(kASAssetTypeSoftwareUpdate), &error);
        // The catalogue has no entries, so the list is empty in both rounds and the error alone
        // tells acceptance from refusal.
        EXPECT_TRUE(assets.empty());
        if (rightKey) {
            EXPECT_FALSE(error) << error->description();
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), kASErrorCatalogueSignatureRefused);
        }
    }
}

TEST_F(ASAssetTest, DownloadPausesThenVerifiesAndUnpacksOnResume) {
    std::string archive = _server.publishArchive("payload.tar", kGoodPayload);
    auto asset = onlyAsset(Value::array({entryFor("payload.tar", archive)}));
    ASSERT_TRUE(asset);

    // Before the download the space wanted is download plus unpacked size, after it unpacked only.
    uint64_t required = 0;
    pf::Ref<pf::Error> error;
    // Free space equals the unpacked size exactly. The archive's own size comes on top before the
    // download, so the check must fail now and pass with the same 4096 bytes once the payload is
    // on disk.
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(4096);
    EXPECT_FALSE(asset->requiredDiskSpaceIsAvailableForDownloadOptions(Value(), &required, &error));
    EXPECT_EQ(required, archive.size() + 4096);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kASErrorInsufficientSpace);
    // The scripted value is removed before the download so that it can't stop the transfer itself.
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(std::nullopt);

    ProgressRecorder recorder;
    asset->setProgressHandler(recorder.handler());
    // Pausing before unarchiving splits the work in two, which lets the test look at the asset
    // while its payload is downloaded but neither verified nor unpacked.
    Value options = Value::dictionary({{ASDownloadOptionPauseBeforeUnarchiving, true},
                                       {ASDownloadOptionUseStreamingZip, false}});
    asset->beginDownloadWithOptions(options);
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string>{ASOperationWaitingToDownload, ASOperationDownloadQueued,
                                                             ASOperationDownloadingAsset, ASOperationDownloadPaused}));
    EXPECT_DOUBLE_EQ(recorder.downloadFractions.back(), 1.0);
    error = nullptr;
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(4096);
    EXPECT_TRUE(asset->requiredDiskSpaceIsAvailableForDownloadOptions(options, &required, &error));
    EXPECT_EQ(required, 4096u);
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(std::nullopt);
    // A finished download isn't an installed asset: there is no local URL until unpacking is done.
    EXPECT_FALSE(asset->localURL());

    // Drops the first phase's events, so that the wait and the snapshot below see the second phase
    // alone.
    recorder.clear();
    std::promise<pf::Ref<pf::Error>> resumed;
    asset->resumeDownload([&](const pf::Ref<pf::Error>& e) { resumed.set_value(e); });
    // A null error means the resume was accepted. The end of the work is awaited separately
    // through the recorder.
    EXPECT_FALSE(resumed.get_future().get());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string>{ASOperationVerifyingAsset, ASOperationUnarchivingAsset,
                                                             ASOperationCompleted}));
    EXPECT_EQ(asset->state(), kASAssetStateInstalled);
    ASSERT_TRUE(asset->localURL());
    EXPECT_EQ(pf::readTextFile(*asset->localURL() + "/System/version.txt").value_or(""), "7.1");
    EXPECT_EQ(pf::readTextFile(*asset->localURL() + "/private/etc/hosts").value_or(""), "127.0.0.1 box");

    // The local-only query finds it again; purging removes it, and a second purge has nothing.
    auto local = pf::make<ASAssetQuery>(kASAssetTypeSoftwareUpdate);
    // Limits the query to what lies on disk, so it must recognise the installed asset from its
    // folder rather than from the catalogue.
    local->setQueriesLocalAssetInformationOnly(true);
    auto found = runQuery(local, &error);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->state(), kASAssetStateInstalled);
    EXPECT_TRUE(found[0]->purgeAndReturnError(&error));
    // The purge went through the object that the query found, yet the folder of the original
    // object is gone: both name the same place on disk.
    EXPECT_FALSE(pf::fileExists(asset->folder()));
    // Reset so that the error checked below can only come from the second purge.
    error = nullptr;
    EXPECT_FALSE(found[0]->purgeAndReturnError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kASErrorNoLocalData);
}

TEST_F(ASAssetTest, RefusedPayloadsFailInTheirPhaseAndLeaveNothingBehind) {
    struct Case {
        const char* name;
        const char* entries;
        bool wrongDigest;
        // The unpacked size announced in the catalogue, which may differ from what the archive
        // really holds.
        int64_t unarchived;
        std::string expectedEnd;
    };
    // Built in the recorder's "operation!code" form. The operation is part of the expectation, so
    // a payload refused with the right code but in the wrong phase still fails the test.
    const std::string verifyFailed = std::string(ASOperationVerifyingAsset) + "!" + std::to_string(kASErrorDigestMismatch);
    const std::string refused = std::string(ASOperationUnarchivingAsset) + "!" + std::to_string(kASErrorArchiveRefused);
    // The digest case stops at verification. The others have a correct digest and must be refused
    // by the unpacker. The climbing path starts inside a folder and leaves through two steps up.
    // The last case announces 4 bytes for files of 3 and 13 bytes, 16 in all.
    Case cases[] = {
        {"digest mismatch", kGoodPayload, true, 4096, verifyFailed},
        {"climbing path", R"([{"name": "System/../../x", "data": "out"}])", false, 4096, refused},
        {"parent path", R"([{"name": "../x", "data": "out"}])", false, 4096, refused},
        {"absolute path", R"([{"name": "/tmp/vimmera-absolute-x", "data": "out"}])", false, 4096, refused},
        {"symbolic link", R"([{"name": "System/link", "type": "symlink", "target": "/etc/passwd"}])", false, 4096, refused},
        {"hard link", R"([{"name": "a", "data": "1"}, {"name": "b", "type": "hardlink", "target": "a"}])", false, 4096, refused},
        {"fifo", R"([{"name": "pipe", "type": "fifo"}])", false, 4096, refused},
        {"larger than announced", kGoodPayload, false, 4, refused},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string archive = _server.publishArchive("payload.tar", c.entries);
        // The digest of the word "other" makes a well-formed entry that the archive can't match.
        auto asset = onlyAsset(Value::array({entryFor("payload.tar", archive,
                                                      c.wrongDigest ? std::optional<std::string>("other") : std::nullopt,
                                                      c.unarchived)}));
        ASSERT_TRUE(asset);
        ProgressRecorder recorder;
        asset->setProgressHandler(recorder.handler());
        asset->beginDownloadWithOptions(Value());
        ASSERT_TRUE(recorder.waitForEnd());
        EXPECT_EQ(recorder.snapshot().back(), c.expectedEnd);
        // After a refusal the asset is back where it began, and its folder with the payload and
        // whatever was unpacked is gone.
        EXPECT_EQ(asset->state(), kASAssetStateNotPresent);
        EXPECT_FALSE(pf::fileExists(asset->folder()));
        EXPECT_FALSE(std::filesystem::exists("/tmp/vimmera-absolute-x"));
        // Both climbing archives try to write a file named x, so searching the whole root by file
        // name finds it wherever it landed.
        for (const std::string& file : filesUnderRoot()) EXPECT_NE(std::filesystem::path(file).filename(), "x") << file;
    }
}

TEST_F(ASAssetTest, SilentDownloadStallsAfterSixtyClockSecondsAndCancelReportsCode11) {
    // An address from which the transfer gets no data, so that the download stays open until it
    // stalls or is cancelled.
    vtest::SilentListener listener;
    std::string archive = _server.publishArchive("payload.tar", kGoodPayload);
    for (bool stall : {true, false}) {
        SCOPED_TRACE(stall ? "stall" : "cancel");
        // Installed before the asset is made and the download begins, so that the stall watch runs
        // on manual time from its start.
        auto clock = pf::ManualClock::install();
        auto asset = onlyAsset(Value::array({entryFor(listener.url(), archive)}));
        ASSERT_TRUE(asset);
        ProgressRecorder recorder;
        asset->setProgressHandler(recorder.handler());
        asset->beginDownloadWithOptions(Value());
        {
            std::unique_lock lock(recorder.mutex);
            // Two events, waiting and queued, show that the download was taken up. The wait uses
            // the recorder's own mutex, and the braces release it so that later reports can get
            // through.
            ASSERT_TRUE(recorder.changed.wait_for(lock, std::chrono::seconds(10), [&] { return recorder.events.size() >= 2; }));
        }
        // Until the transfer has started its watch, the queue still holds the start.
        pf::Ref<pf::Error> ignored;
        std::promise<void> started;
        // This block runs behind the work already on the queue, so once it has run, the start of
        // the transfer has been handled. Moving the clock earlier could pass the sixty seconds
        // before the watch exists.
        ASAsset::frameworkQueue()->async([&] { started.set_value(); });
        started.get_future().wait();
        if (stall) {
            clock->advance(59);
            // 59 seconds alone stay below the limit; the 2 more bring the total to 61 and past it.
            clock->advance(2);
        } else {
            EXPECT_TRUE(asset->cancelDownloadAndReturnError(&ignored));
        }
        ASSERT_TRUE(recorder.waitForEnd());
        // A stall is reported as an operation of its own, without an error. A cancel appears as an
        // error, code 11, on the download operation. Both leave the asset not present and its
        // folder removed.
        EXPECT_EQ(recorder.snapshot().back(), stall ? std::string(ASOperationStalled)
                                                    : std::string(ASOperationDownloadingAsset) + "!11");
        EXPECT_EQ(asset->state(), kASAssetStateNotPresent);
        EXPECT_FALSE(pf::fileExists(asset->folder()));
        // Ends this round's manual clock, so that the next round starts its own from the
        // beginning.
        pf::Clock::setCurrent(nullptr);
    }
}

TEST_F(ASAssetTest, TestHookHandsAnyReportToTheHandler) {
    std::string archive = _server.publishArchive("payload.tar", kGoodPayload);
    auto asset = onlyAsset(Value::array({entryFor("payload.tar", archive)}));
    ASSERT_TRUE(asset);
    ProgressRecorder recorder;
    asset->setProgressHandler(recorder.handler());
    // No download was begun, so this report is the only one. Stalled is among the events that
    // waitForEnd accepts as an end, which lets the usual wait serve here too.
    asset->reportProgressForTesting(Value::dictionary({{ASStateOperation, ASOperationStalled}}), nullptr);
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.snapshot(), std::vector<std::string>{ASOperationStalled});
}

TEST(ASArchiveTest, ChecksInMemoryMatchTheUnpacker) {
    pf::Ref<pf::Error> error;
    // Text that is no archive is refused with the same code that the unpacker's refusals carry in
    // the payload tests above.
    EXPECT_FALSE(as::checkArchiveData("not an archive", 100, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kASErrorArchiveRefused);
}

}  // namespace

namespace {

// Starts an operation that reports through a completion, waits for it and returns its error, null
// on success. An answer given before get_future is called isn't lost, because the promise keeps
// it.
pf::Ref<pf::Error> waitForCompletion(const std::function<void(ASAsset::Completion)>& start) {
    std::promise<pf::Ref<pf::Error>> done;
    start([&](const pf::Ref<pf::Error>& error) { done.set_value(error); });
    auto future = done.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.get();
}

// What a shell killed in the middle of a download leaves: the entry and part of the payload.
TEST(ASAssetLocal, LeftoverDownloadIsInFlightAndGoesOnCancelAnInstalledOneOnPurge) {
    vtest::TestRoot root;
    // Two made-up digests of 64 characters, the length of a SHA-256 in hex. They differ, so each
    // asset gets a folder of its own.
    std::string digest(64, 'b'), installedDigest(64, 'c');
    std::string type = ASAsset::assetsFolderForType(kASAssetTypeSoftwareUpdate);
    // Builds the layout by hand: a folder named after the digest with an Info.plist inside. An
    // AssetData folder marks the installed asset, while a payload file without AssetData marks the
    // broken-off download.
    for (auto& [d, unpacked] : {std::pair{digest, false}, std::pair{installedDigest, true}}) {
        std::string folder = type + "/" + d;
        ASSERT_TRUE(pf::createDirectory(unpacked ? folder + "/AssetData" : folder, true));
        ASSERT_TRUE(pf::writePropertyListToFile(Value::dictionary({{ASAttributePayloadSHA256, d}}), folder + "/Info.plist",
                                                pf::PropertyListFormat::XML));
        if (!unpacked) {
            ASSERT_TRUE(pf::writeFileAtomically(folder + "/payload", std::string("part")));
        }
    }
    // A folder not named after its entry's digest is not an asset.
    ASSERT_TRUE(pf::createDirectory(type + "/stray", true));
    // The stray folder carries a digest that is in use and a readable Info.plist, so the folder's
    // name is the one thing that rules it out.
    ASSERT_TRUE(pf::writePropertyListToFile(Value::dictionary({{ASAttributePayloadSHA256, digest}}), type + "/stray/Info.plist",
                                            pf::PropertyListFormat::XML));

    auto assets = ASAssetQuery::localAssetsOfType(kASAssetTypeSoftwareUpdate);
    ASSERT_EQ(assets.size(), 2u);
    // The order of the local assets isn't assumed; the leftover is recognised by the digest at the
    // end of its folder's path.
    auto leftover = assets[0]->folder().ends_with(digest) ? assets[0] : assets[1];
    auto installed = leftover == assets[0] ? assets[1] : assets[0];
    // The state comes from what is on disk, since no download is running in this process.
    EXPECT_EQ(leftover->state(), kASAssetStateDownloading);
    EXPECT_EQ(installed->state(), kASAssetStateInstalled);

    // Cancelling works although this process never started the transfer, and it removes the
    // partial payload together with the folder.
    EXPECT_FALSE(waitForCompletion([&](ASAsset::Completion c) { leftover->cancelDownload(std::move(c)); }));
    EXPECT_FALSE(pf::fileExists(leftover->folder()));
    EXPECT_EQ(leftover->state(), kASAssetStateNotPresent);
    EXPECT_FALSE(waitForCompletion([&](ASAsset::Completion c) { installed->purge(std::move(c)); }));
    EXPECT_FALSE(pf::fileExists(installed->folder()));
    // A second purge has nothing to remove and says so through its completion, with the same code
    // that purgeAndReturnError gives.
    auto error = waitForCompletion([&](ASAsset::Completion c) { installed->purge(std::move(c)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kASErrorNoLocalData);
}

}  // namespace
