/*
 * Drives the installable resource manager end to end: archives are built with python3, served over
 * loopback HTTP or HTTPS, installed, and then judged by the files, records and log lines left
 * behind. An install answers through a callback, so the helpers run the main loop until an Outcome
 * is filled in. Disk work goes through the manager's own queue, which is why tests call
 * waitUntilIdle before trusting what is on disk or opening a second manager on the same folder.
 * The first fixture passes folder ownership as a predicate, while the restart fixture leaves that
 * verdict to the merchant coordinator, fed by a scripted store front and user sites. Trust
 * anchors, singletons and shared services are process-wide, so fixtures set them up and put them
 * back.
 */
#include "channels/script/KRXInstallableResourceManager.h"

#include "channels/pages/KRXBundleFeedResource.h"
#include "platform/base/Digest.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/KRXAddSiteServiceInterface.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXTrustMaterial.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/shell/CoordinatorScope.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/TrustFixtures.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace vtest;

namespace {

// Builds a gzip-compressed tar with python3's tarfile, which writes what GNU tar would refuse to:
// links, climbing and absolute names, devices. Each spec line: "kind name [payload]" where kind is
// dir, file (payload: text), zeros (payload: byte count), symlink and hardlink (payload: target),
// chr (a character device).
std::string makeArchive(TestRoot& root, const std::string& name, const std::vector<std::string>& spec) {
    // The archive, its spec and its script sit side by side in the test root. For "v1.tgz" they
    // are v1.tgz, v1.tgz.spec and v1.tgz.py, so archives of different names do not overwrite each
    // other's inputs.
    const std::string out = root.pathFor(name);
    const std::string specFile = out + ".spec";
    {
        // The stream lives in its own block so that it is flushed and closed before python opens
        // the file. Without the block the script could read a spec that is still partly in the
        // buffer.
        std::ofstream file(specFile);
        for (const std::string& line : spec) file << line << "\n";
    }
    // Splitting at most twice keeps spaces inside the payload: "file boot/a.txt hello" gives kind
    // file, name boot/a.txt and payload hello, and "dir boot" gives an empty payload. The size has
    // to be set by hand, since tarfile copies just i.size bytes of the data. Files get mode 04777
    // and folders 0777 so that a test can see whether the installer applies archive modes.
    const std::string script =
        "import io, sys, tarfile\n"
        "t = tarfile.open(sys.argv[2], 'w:gz')\n"
        "for line in open(sys.argv[1]).read().splitlines():\n"
        "    kind, name, *rest = line.split(' ', 2)\n"
        "    payload = rest[0] if rest else ''\n"
        "    i = tarfile.TarInfo(name)\n"
        "    data = None\n"
        "    if kind == 'dir': i.type = tarfile.DIRTYPE; i.mode = 0o777\n"
        "    elif kind == 'file': data = payload.encode(); i.mode = 0o4777\n"
        "    elif kind == 'zeros': data = bytes(int(payload))\n"
        "    elif kind == 'symlink': i.type = tarfile.SYMTYPE; i.linkname = payload\n"
        "    elif kind == 'hardlink': i.type = tarfile.LNKTYPE; i.linkname = payload\n"
        "    elif kind == 'chr': i.type = tarfile.CHRTYPE; i.devmajor = 1; i.devminor = 3\n"
        "    if data is not None: i.size = len(data)\n"
        "    t.addfile(i, io.BytesIO(data) if data is not None else None)\n"
        "t.close()\n";
    const std::string scriptFile = out + ".py";
    {
        std::ofstream file(scriptFile);
        file << script;
    }
    // Needs python3 on the path. This is an EXPECT, so a failed run marks the test failed but goes
    // on, and the helper returns an empty string if no archive was written.
    EXPECT_EQ(std::system(("python3 " + scriptFile + " " + specFile + " " + out).c_str()), 0);
    std::optional<pf::Bytes> bytes = pf::readFile(out);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string();
}

// The done flag is kept apart from the two results because "answered with false, false" and "not
// answered yet" would otherwise look alike to the waiting loop.
struct Outcome {
    bool done = false, installed = false, changed = false;
};

Outcome installWith(const pf::Ref<KRXInstallableResourceManager>& m, const std::string& version, const std::string& url,
                    const std::string& name, std::optional<std::string> sha, const std::string& merchant) {
    // The callback holds its own share of the outcome. If the wait below gives up first, a late
    // answer still writes to live memory and not to a dead stack frame.
    auto outcome = std::make_shared<Outcome>();
    m->installResourceNamedVersionURLMerchant(
        name, version, url, merchant, [outcome](bool installed, bool changed) { *outcome = {true, installed, changed}; },
        std::move(sha));
    // If the wait fails, the default Outcome is returned with all flags false, so callers that
    // expect a success fail as well.
    EXPECT_TRUE(runMainUntil([&] { return outcome->done; }));
    return *outcome;
}

class KRXInstallableResourceManagerTest : public testing::Test {
protected:
    KRXInstallableResourceManagerTest() {
        KRXLogEnableComponent(kKRXFeedParserLog);
        // The anchor file is a static setting of the manager class and must be in place before the
        // first HTTPS install. The members, the servers among them, are already built when this
        // body runs.
        KRXInstallableResourceManager::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
        base = root.pathFor("cache/MerchantResources");
    }
    // The setting outlives the fixture, so it is reset here to keep later tests in the process
    // from pointing at a file in a test root that is gone.
    ~KRXInstallableResourceManagerTest() override { KRXInstallableResourceManager::setExtraTrustAnchorFile(""); }

    // The predicate gets the name of a folder directly under base, such as "demo". It captures the
    // set by value, because the manager can hold the predicate longer than this call lasts.
    pf::Ref<KRXInstallableResourceManager> manager(std::set<std::string> owned = {"demo", "other"}) {
        return KRXInstallableResourceManager::initWithPathFolderOwnership(
            base, [owned](const std::string& folder) { return owned.count(folder) > 0; });
    }

    Outcome install(const pf::Ref<KRXInstallableResourceManager>& m, const std::string& version, const std::string& url,
                    const std::string& name = "com.zelto.vendor-bootstrap", std::optional<std::string> sha = std::nullopt,
                    const std::string& merchant = "demo") {
        return installWith(m, version, url, name, std::move(sha), merchant);
    }
    // One path serves as both URL and file name: "/v1.tgz" is built as v1.tgz in the root, then
    // served under /v1.tgz. Serving a new spec at an old path would change what earlier URLs
    // return, so tests use distinct paths.
    std::string serve(const std::string& path, const std::vector<std::string>& spec) {
        servers.serve(path, 200, makeArchive(root, path.substr(1), spec));
        return servers.https(path);
    }
    std::string bootstrapFolder() const { return base + "/demo/com.zelto.vendor-bootstrap"; }
    bool logged(const std::string& line) const { return log.contains(3, kKRXFeedParserLog, line); }

    // Declaration order matters: servers is constructed from root, so root has to come first, and
    // it is then also destroyed after the servers.
    TestRoot root;
    ScriptServers servers{root};
    LogCapture log{kKRXFeedParserLog};
    std::string base;
};

}  // namespace

// Asks for one URL three times. Version 1 installs, version 1 again is answered from disk with
// changed false, and the always-reload version replaces the installed copy although nothing else
// differs.
TEST_F(KRXInstallableResourceManagerTest, InstallsOnceAVersionAndWritesABinaryRecord) {
    auto m = manager();
    ASSERT_TRUE(m);
    const std::string url = serve("/v1.tgz", {"dir boot", "file boot/a.txt hello", "dir boot/en.lproj"});
    Outcome first = install(m, "1", url);
    EXPECT_TRUE(first.installed && first.changed);
    // The single top folder of the archive gives up its own name: boot/a.txt ends up as
    // demo/com.zelto.vendor-bootstrap/a.txt under base.
    EXPECT_TRUE(pf::fileExists(bootstrapFolder() + "/a.txt"));
    // The mode in the archive (setuid, world-writable) is not applied.
    EXPECT_EQ(pf::attributesOfItem(bootstrapFolder() + "/a.txt")->permissions & 07777, 0644u);
    const std::string record = bootstrapFolder() + "/com.zelto.resource-info.plist";
    // A binary property list starts with the eight bytes "bplist" plus a two-digit version, so a
    // size above 8 means that something follows the header.
    EXPECT_EQ(pf::readFile(record)->size() > 8 && std::string(reinterpret_cast<const char*>(pf::readFile(record)->data()), 6) == "bplist",
              true);
    const std::string xml = root.pathFor("record.xml");
    // The record goes through the external plistutil tool, so its format is checked by a reader
    // other than the one in the program's own platform layer.
    ASSERT_EQ(std::system(("plistutil -i " + record + " -o " + xml + " -f xml >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(pf::readTextFile(xml)->find("<string>1</string>"), std::string::npos);
    ASSERT_EQ(m->resources().size(), 1u);
    // Five is the length of "hello". The en.lproj folder adds nothing to the total, and neither
    // does the record file written next to a.txt.
    EXPECT_EQ(m->resources()[0]->totalBytes(), 5u);

    const size_t requests = servers.httpsRequests();
    Outcome again = install(m, "1", url);
    EXPECT_TRUE(again.installed);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(servers.httpsRequests(), requests) << "an installed version is not fetched again";
    Outcome reload = install(m, kKRXAlwaysReloadResourceVersion, url);
    EXPECT_TRUE(reload.installed && reload.changed);
    EXPECT_EQ(m->resources().size(), 1u) << "the new version replaces the old record";

    // The installed folder is the merchant's feed resource.
    EXPECT_EQ(m->feedResourceNamedForMerchant("a.txt", "demo"), std::nullopt) << "no Localizable text of that name";
}

// Version 1 stays the known good state throughout. A failed upgrade must leave its files, its
// record and the resource list as they were, which is also what lets the cases run one after
// another on one manager.
TEST_F(KRXInstallableResourceManagerTest, ABadArchiveFailsAndKeepsTheInstalledVersion) {
    auto m = manager();
    ASSERT_TRUE(install(m, "1", serve("/v1.tgz", {"dir boot", "file boot/keep.txt v1"})).installed);
    struct Case {
        std::vector<std::string> spec;
        std::string line;
    };
    // The first two archives unpack without a bad entry and fail on their shape. The others fail
    // at a single entry. In the last one, following the link boot to /tmp would put x outside the
    // cache, so the link itself has to stop the extraction.
    const std::vector<Case> cases = {
        {{"dir a", "dir b"}, "Untarred resource must contain exactly one folder but got 2 items"},
        {{"file only.txt x"}, "Untarred resource must contain exactly one folder but the item is not a folder."},
        {{"dir boot", "file boot/../../../x escaped"}, "Error extracting entry. path climbs out of the folder: boot/../../../x"},
        {{"dir boot", "file /tmp/chanrt-absolute-x escaped"}, "Error extracting entry. absolute path /tmp/chanrt-absolute-x"},
        {{"dir boot", "symlink boot/link /etc/passwd"}, "Error extracting entry. symbolic link boot/link"},
        {{"dir boot", "file boot/a x", "hardlink boot/b boot/a"}, "Error extracting entry. hard link boot/b"},
        {{"dir boot", "chr boot/null"}, "Error extracting entry. not a file or folder: boot/null"},
        {{"symlink boot /tmp", "file boot/x through-link"}, "Error extracting entry. symbolic link boot"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The request is for version 2, because version 1 would be answered from disk without
        // looking at the archive. The counter gives every case its own URL, from /bad0.tgz
        // upwards.
        Outcome outcome = install(m, "2", serve("/bad" + std::to_string(n++) + ".tgz", c.spec));
        EXPECT_FALSE(outcome.installed || outcome.changed);
        EXPECT_TRUE(logged(c.line));
        EXPECT_EQ(pf::readTextFile(bootstrapFolder() + "/keep.txt").value_or(""), "v1");
        ASSERT_EQ(m->resources().size(), 1u);
        EXPECT_EQ(m->resources()[0]->version(), "1");
    }
    EXPECT_FALSE(pf::fileExists("/tmp/chanrt-absolute-x"));
    // From boot, three steps up leave x two levels above the folder the archive is unpacked in, so
    // a climbing entry would land beside the caches and not inside a resource.
    EXPECT_FALSE(pf::fileExists(base + "/x"));
    // Other programs may own a file called /tmp/x, so its mere existence proves nothing. Just the
    // payload from the last case counts as an escape.
    EXPECT_FALSE(pf::fileExists("/tmp/x") && pf::readTextFile("/tmp/x").value_or("") == "through-link");
}

// The same well-formed archive is used for the refusals and for the success at the end, so what
// decides is the scheme or the digest and not the content. The 404 covers a server that has no
// archive.
TEST_F(KRXInstallableResourceManagerTest, RefusedSourcesFailBeforeExtraction) {
    auto m = manager();
    const std::string archive = makeArchive(root, "good.tgz", {"dir boot", "file boot/a x"});
    servers.serve("/good.tgz", 200, archive);
    servers.serve("/missing.tgz", 404, "no");

    Outcome plain = install(m, "1", servers.http("/good.tgz"));
    EXPECT_FALSE(plain.installed);
    // Counting requests at the plain server shows that the URL is turned down before a connection
    // is made, not after a download.
    EXPECT_EQ(servers.httpRequests(), 0u) << "an http archive is never fetched";
    EXPECT_TRUE(log.contains(3, kKRXFeedParserLog, "Resource archive URL refused: http://127.0.0.1/good.tgz"));
    EXPECT_FALSE(install(m, "1", servers.https("/missing.tgz")).installed);

    // Sixty-four hex digits is the length of a SHA-256 digest, so the value has the right form and
    // fails in the comparison, as the log line confirms.
    Outcome wrong = install(m, "1", servers.https("/good.tgz"), "com.zelto.vendor-bootstrap", std::string(64, '0'));
    EXPECT_FALSE(wrong.installed);
    EXPECT_TRUE(logged("Resource archive digest mismatch for com.zelto.vendor-bootstrap"));
    // Checked after all three failures: none of them may leave an empty or half-filled resource
    // folder behind.
    EXPECT_FALSE(pf::fileExists(bootstrapFolder()));

    // The digest covers the compressed bytes as served, not the unpacked files. The name and
    // version are those of the failed attempts, so this also shows that a failure does not block a
    // retry.
    const pf::Bytes digest = pf::sha256(archive);
    Outcome right = install(m, "1", servers.https("/good.tgz"), "com.zelto.vendor-bootstrap", pf::hexString(digest));
    EXPECT_TRUE(right.installed && right.changed);

    // A missing argument answers before the call returns.
    bool answered = false;
    // No main loop runs between this call and the check, so an answer that was merely posted for
    // later would fail the test. It is also why capturing a local by reference works here.
    m->installResourceNamedVersionURLMerchant("n", "1", std::nullopt, "demo", [&](bool installed, bool changed) {
        answered = !installed && !changed;
    });
    EXPECT_TRUE(answered);
}

// Sizes are the unpacked ones, since zeros compress to almost nothing. A and B make 6 MiB. C
// brings that to 11 MiB, over the limit, so B goes and 3 + 5 = 8 MiB stay. The 11 MiB archive
// could not fit even in an empty cache, so evicting for it would be pointless.
TEST_F(KRXInstallableResourceManagerTest, SizeLimitEvictsTheLeastRecentlyUsed) {
    // Last-use dates come from this clock and move just when the test advances it. That makes the
    // eviction order exact and allows equal dates further down.
    ManualClockScope clock;
    auto m = manager();
    const std::string mib3 = std::to_string(3 * 1024 * 1024);
    const std::string a = serve("/a.tgz", {"dir a", "zeros a/z " + mib3});
    const std::string b = serve("/b.tgz", {"dir b", "zeros b/z " + mib3});
    const std::string c = serve("/c.tgz", {"dir c", "zeros c/z " + std::to_string(5 * 1024 * 1024)});
    const std::string huge = serve("/huge.tgz", {"dir h", "zeros h/z " + std::to_string(11 * 1024 * 1024)});

    ASSERT_TRUE(install(m, "1", a, "A").installed);
    clock.advance(10);
    ASSERT_TRUE(install(m, "1", b, "B").installed);
    clock.advance(10);
    EXPECT_FALSE(install(m, "1", huge, "H").installed) << "too big alone: refused, nothing evicted";
    EXPECT_EQ(m->resources().size(), 2u);
    // Asking for the installed version counts as a use. A now carries the date 20 against B's 10,
    // which turns B into the oldest although A was installed first.
    EXPECT_FALSE(install(m, "1", a, "A").changed) << "touches A";
    clock.advance(10);
    ASSERT_TRUE(install(m, "1", c, "C").installed);
    std::vector<std::string> names;
    for (const auto& record : m->resources()) names.push_back(record->name());
    // The list keeps its insertion order and is not sorted by date, so A still stands before C.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"})) << "B was used least recently";
    EXPECT_FALSE(pf::fileExists(base + "/demo/B"));

    // Of equal dates the one earlier in the list goes.
    ASSERT_TRUE(install(m, "1", b, "B2", std::nullopt, "other").installed);
    // B2 first pushes out A, dated 20, leaving C and B2 with 8 MiB, both dated 30. B3 would make
    // it 11 MiB, and of the two equal dates C stands first and goes. The limit spans merchants:
    // resources of "other" evict those of "demo".
    ASSERT_TRUE(install(m, "1", b, "B3", std::nullopt, "other").installed);
    names.clear();
    for (const auto& record : m->resources()) names.push_back(record->name());
    EXPECT_EQ(names, (std::vector<std::string>{"B2", "B3"}));
}

// A second manager on the same folder stands for the next start of the program. It has to rebuild
// its list from the records on disk and sweep away what has no owner or no record.
TEST_F(KRXInstallableResourceManagerTest, StartUpKeepsOnlyEnabledMerchantsFolders) {
    {
        auto m = manager();
        ASSERT_TRUE(install(m, "1", serve("/v1.tgz", {"dir boot", "file boot/a x"})).installed);
        ASSERT_TRUE(install(m, "1", serve("/o.tgz", {"dir o", "file o/a x"}), "r", std::nullopt, "other").installed);
        // The records must be fully written before this manager goes, because the next one knows
        // nothing but what it finds on disk.
        m->waitUntilIdle();
    }
    // Three kinds of debris are planted: a resource folder without a record, a leftover working
    // folder, and a plain file where the folder of the enabled merchant "third" belongs.
    ASSERT_TRUE(pf::createDirectory(base + "/demo/broken", true));
    ASSERT_TRUE(pf::createDirectory(base + "/" + KRXInstallableResourceManager::kWorkingFolderName + "/FeedResource", true));
    ASSERT_TRUE(pf::writeFileAtomically(base + "/third", std::string("file")));
    auto m = manager({"demo", "third"});
    ASSERT_TRUE(m);
    ASSERT_EQ(m->resources().size(), 1u);
    EXPECT_EQ(m->resources()[0]->path(), bootstrapFolder());
    EXPECT_EQ(m->resources()[0]->version(), "1");
    EXPECT_FALSE(pf::fileExists(base + "/demo/broken")) << "a folder without a record goes";
    EXPECT_FALSE(pf::fileExists(base + "/other")) << "a merchant no longer enabled loses its resources";
    EXPECT_FALSE(pf::fileExists(base + "/" + KRXInstallableResourceManager::kWorkingFolderName));
    bool isDirectory = false;
    // The plain file does not survive as such: a folder takes its place, so that "third" has
    // somewhere to install to.
    EXPECT_TRUE(pf::fileExists(base + "/third", &isDirectory) && isDirectory);

    ASSERT_TRUE(pf::writeFileAtomically(root.pathFor("plain"), std::string("x")));
    // When the cache path itself is a file there is nowhere to keep resources, and no manager is
    // returned.
    EXPECT_FALSE(KRXInstallableResourceManager::initWithPathFolderOwnership(root.pathFor("plain"), nullptr));
}

TEST_F(KRXInstallableResourceManagerTest, ATouchedRecordIsWrittenWithTheNextBatch) {
    ManualClockScope clock;
    auto m = manager();
    ASSERT_TRUE(install(m, "1", serve("/v1.tgz", {"dir boot", "file boot/a x"})).installed);
    const std::string record = bootstrapFolder() + "/com.zelto.resource-info.plist";
    // Reads the property list from disk on each call, so the comparison sees what was written and
    // not the date the manager holds in memory.
    auto written = [&] { return pf::propertyListWithContentsOfFile(record)["lastAccessed"].dateValue(); };
    const pf::Date installed = written();
    clock.advance(100);
    ASSERT_FALSE(install(m, "1", servers.https("/v1.tgz")).changed);
    // Waiting for the queue first gives a premature write the time to show up. Otherwise the check
    // could pass just because it looked too early.
    m->waitUntilIdle();
    EXPECT_EQ(written(), installed) << "touching writes nothing at once";
    clock.advance(600);
    // The clock now stands 700 seconds past the install and 600 past the touch. The main loop has
    // to run for the batch to start, and the wait inside the condition lets its write finish
    // before the record is read again.
    EXPECT_TRUE(runMainUntil([&] {
        m->waitUntilIdle();
        return written() > installed;
    }));
}

// The extension of the name picks the lookup: an image gives a file URL, a plist its parsed
// content, and a name without an extension a text from Localizable.strings. Whatever cannot be
// found or parsed gives a null value, not an error.
TEST(KRXBundleFeedResourceTest, ImagesListsAndTextsByExtension) {
    TestRoot root;
    const std::string folder = root.pathFor("bundle");
    ASSERT_TRUE(pf::createDirectory(folder + "/en.lproj", true));
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/p.png", std::string("png")));
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/d.plist", std::string("<plist><dict><key>k</key><string>v</string></dict></plist>")));
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/broken.plist", std::string("<plist><dict>")));
    // The key "q.png" has a text but no image file, which is what makes the fall back from images
    // to texts visible.
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/en.lproj/Localizable.strings",
                                        std::string("\"k\" = \"Text of k\";\n\"q.png\" = \"no image\";\n")));
    auto resource = KRXBundleFeedResource::initWithBundlePath(folder);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->feedResourceNamed("p.png").stringValue(), "file://" + folder + "/p.png");
    EXPECT_EQ(resource->feedResourceNamed("q.png").stringValue(), "no image") << "a missing image falls to the texts";
    EXPECT_EQ(resource->feedResourceNamed("d.plist")["k"].stringValue(), "v");
    EXPECT_TRUE(resource->feedResourceNamed("broken.plist").isNull());
    EXPECT_TRUE(resource->feedResourceNamed("../d.plist").isNull());
    EXPECT_EQ(resource->feedResourceNamed("k").stringValue(), "Text of k");
    EXPECT_TRUE(resource->feedResourceNamed("untranslated").isNull());
    // Without an existing folder there is no resource object at all, so callers have to test the
    // reference before asking it for names.
    EXPECT_FALSE(KRXBundleFeedResource::initWithBundlePath(""));
    EXPECT_FALSE(KRXBundleFeedResource::initWithBundlePath(folder + "/none"));
}

namespace {

// The box restarted: its new coordinator knows only the store until the store front answers, and
// the channels' installed resources must outlive that wait.
class ResourcesAcrossARestartTest : public FakeStoreTest {
protected:
    // The feature manager is a process-wide singleton, so a new one is set here and cleared in the
    // destructor. The test root comes from the base fixture and so exists before bundle and
    // servers are built from it.
    ResourcesAcrossARestartTest() : bundle(root, "7.10") {
        KRXLogEnableComponent(kKRXFeedParserLog);
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        KRXInstallableResourceManager::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
        base = root.pathFor("cache/MerchantResources");
    }
    ~ResourcesAcrossARestartTest() override {
        KRXInstallableResourceManager::setExtraTrustAnchorFile("");
        // The shared store front would carry the last answer into the next test, which then would
        // not start as a box that has heard from no store.
        KRXStoreFront::sharedInstance()->resetForTesting();
        GXFeatureManager::setSingleton(nullptr);
    }
    // The store front answers with these channels, all enabled.
    void connectWithChannels(const std::vector<std::string>& identifiers) {
        pf::Value bags = pf::Value::array();
        for (const std::string& identifier : identifiers)
            bags.append(pf::Value::dictionary({{"merchant", identifier}, {"enabled", true}}));
        // The script has to be set before connect, since it is the answer that the fake store
        // gives to that request.
        store.setScript(pf::Value::dictionary({{"vendorBags", bags}}));
        bool done = false;
        KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
        // Returns once the store front has answered. The coordinator may still be working on that
        // answer, so tests that need its merchants also wait for hasLoadedMerchants.
        ASSERT_TRUE(spinMainUntil([&] { return done; }));
    }
    Outcome install(const pf::Ref<KRXInstallableResourceManager>& m, const std::string& merchant) {
        return installWith(m, "1", archive, "com.zelto.vendor-bootstrap", std::nullopt, merchant);
    }
    std::string folderOf(const std::string& merchant) const { return base + "/" + merchant + "/com.zelto.vendor-bootstrap"; }
    // The boot archive installed for each channel by the box's last run, which owned them all.
    void installedBefore(std::initializer_list<const char*> merchants) {
        servers.serve("/boot.tgz", 200, makeArchive(root, "boot.tgz", {"dir boot", "file boot/a.txt hello"}));
        archive = servers.https("/boot.tgz");
        // Owning every folder keeps the coordinator out of this earlier run: the installs succeed
        // without any merchants being loaded.
        auto first = KRXInstallableResourceManager::initWithPathFolderOwnership(base, [](const std::string&) { return true; });
        ASSERT_TRUE(first);
        for (const char* merchant : merchants) ASSERT_TRUE(install(first, merchant).installed) << merchant;
        // The next manager reads these folders afresh, so the queue has to be done with them
        // before this one is released.
        first->waitUntilIdle();
    }

    vtest::VersionedMainBundle bundle;
    ScriptServers servers{root};
    std::string base;
    std::string archive;
};

}  // namespace

// The first block plays the run before the restart, the rest the run after it. Both managers use
// initWithPath, which takes no predicate, so what may go depends on the coordinator.
TEST_F(ResourcesAcrossARestartTest, InstalledResourcesWaitForTheCoordinatorsVerdict) {
    servers.serve("/boot.tgz", 200, makeArchive(root, "boot.tgz", {"dir boot", "file boot/a.txt hello"}));
    archive = servers.https("/boot.tgz");
    {
        vtest::CoordinatorScope first;
        connectWithChannels({"demo", "other"});
        ASSERT_TRUE(spinMainUntil([&] { return first.coordinator()->hasLoadedMerchants(); }));
        auto m = KRXInstallableResourceManager::initWithPath(base);
        ASSERT_TRUE(m);
        ASSERT_TRUE(install(m, "demo").installed);
        ASSERT_TRUE(install(m, "other").installed);
        m->waitUntilIdle();
    }
    KRXStoreFront::sharedInstance()->resetForTesting();  // a new process has heard from no store front
    // Taken after both first-run downloads, so any later rise means that an archive on disk was
    // fetched again.
    const size_t downloads = servers.httpsRequests();

    vtest::CoordinatorScope second;
    auto m = KRXInstallableResourceManager::initWithPath(base);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->resources().size(), 2u);
    // The coordinator's first update knows the program's own bags only.
    bool updated = false;
    // An update that completes is not yet a full load: its callback runs while hasLoadedMerchants
    // stays false. Treating completion as the verdict would delete both channels' resources here.
    second.coordinator()->_updateMerchants([&] { updated = true; });
    ASSERT_TRUE(spinMainUntil([&] { return updated; }));
    EXPECT_FALSE(second.coordinator()->hasLoadedMerchants());
    // Lets a removal that the update may have queued take effect, so that the files still being
    // there means something.
    m->waitUntilIdle();
    EXPECT_TRUE(pf::fileExists(folderOf("demo") + "/a.txt"));
    EXPECT_TRUE(pf::fileExists(folderOf("other") + "/a.txt"));
    Outcome again = install(m, "demo");
    EXPECT_TRUE(again.installed);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(servers.httpsRequests(), downloads) << "the channel's archive is not fetched again";

    // The store front's answer no longer lists "other": its resources go, the channel's stay.
    connectWithChannels({"demo"});
    // The removal follows the store's answer at its own pace, so the test waits for the folder to
    // vanish and does not check right after connecting.
    ASSERT_TRUE(spinMainUntil([&] { return !pf::fileExists(base + "/other"); }));
    m->waitUntilIdle();
    EXPECT_TRUE(second.coordinator()->hasLoadedMerchants());
    ASSERT_EQ(m->resources().size(), 1u);
    EXPECT_EQ(m->resources()[0]->path(), folderOf("demo"));
    EXPECT_TRUE(pf::fileExists(folderOf("demo") + "/a.txt"));
    EXPECT_FALSE(install(m, "demo").changed);
    EXPECT_EQ(servers.httpsRequests(), downloads);
}

namespace {

// The user's sites, as the add-site service lists them.
class SiteList final : public KRXAddSiteServiceInterface {
public:
    std::vector<std::string> extraInternetSites() override { return urls; }
    // Public so that a test can change the user's sites between two updates. The service hands out
    // a copy of the list on each call.
    std::vector<std::string> urls;
};

// A door the server's answers wait at while it is shut.
struct Door {
    std::mutex lock;
    std::condition_variable opened;
    bool shut = false;
    // Called on the server's side, where it holds back a reply. The predicate is tested again
    // after each wake-up, so spurious wake-ups and the notification sent when the door is shut let
    // nobody through.
    void pass() {
        std::unique_lock guard(lock);
        opened.wait(guard, [&] { return !shut; });
    }
    void setShut(bool value) {
        {
            // The flag changes under the lock. A thread that has just found the door shut but is
            // not waiting yet would otherwise miss the notification and hang. The lock is released
            // before notifying so that the woken thread can take it at once.
            std::lock_guard guard(lock);
            shut = value;
        }
        opened.notify_all();
    }
};

// While it lives, this box may add the user's sites the list names (among them "site"), served
// over TLS with the test's own anchors.
struct AddedSites {
    explicit AddedSites(TestRoot& root) {
        // Made on first use and kept until the process ends, so all tests with added sites sign
        // and verify with the same key.
        static TrustFixtures* keys = new TrustFixtures;
        KRXTrustMaterial::setTrustMaterialForTesting(keys->vendorBagPublicKey(), std::nullopt);
        std::filesystem::create_directories(root.path() + "/etc/vimmera");
        EXPECT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"UniqueIdentifier", "BOX-1"}}),
                                                root.path() + "/etc/vimmera/device.plist", pf::PropertyListFormat::XML));
        // The authorization is a signature over the site's merchant name joined to the box's
        // identifier: "site" and "BOX-1" give "siteBOX-1". Changing the identifier in device.plist
        // or the merchant in siteBag without changing this text would leave the site unauthorized.
        sharedDorvanePreferences()->setObjectForKey(
            pf::Value::dictionary({{"EnableAddSite", true},
                                   {"DeviceAuthorizations", pf::Value::array({keys->signWithVendorBagKey("siteBOX-1")})}}),
            kSettingsKey);
        // The service is registered by address and lives inside this object, so the destructor
        // must clear the pointer. It does so in its body, which runs before the member list is
        // destroyed.
        KRXAddSiteServiceInterface::setShared(&list);
        KRXMerchantCoordinator::setAddSiteTrustAnchorFile(root.pathFor("script-ca.pem"));
    }
    ~AddedSites() {
        KRXAddSiteServiceInterface::setShared(nullptr);
        KRXMerchantCoordinator::setAddSiteTrustAnchorFile("");
        KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::nullopt);
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kSettingsKey);
    }
    static constexpr const char* kSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";
    SiteList list;
};

// The property list a site serves to describe itself. Its merchant name must match the one in the
// signed authorization. If it cannot be serialized, the result is an empty body.
std::string siteBag() {
    const auto bag = pf::dataWithPropertyList(pf::Value::dictionary({{"merchant", "site"}, {"enabled", true}}),
                                              pf::PropertyListFormat::XML);
    return bag ? std::string(bag->begin(), bag->end()) : std::string();
}

}  // namespace

// The verdict is the coordinator's when it has heard from every source, even when the queue gets
// to it only after another update has begun: until that update's sites answer, it holds them
// disabled, and their resources must not go for it. A channel the store lists as disabled loses
// its resources.
TEST_F(ResourcesAcrossARestartTest, TheVerdictIsTheCoordinatorsWhenItHadItsMerchants) {
    // A failed ASSERT inside a helper just leaves that helper. This wrapper ends the test too, so
    // it does not go on without the installed folders.
    ASSERT_NO_FATAL_FAILURE(installedBefore({"demo", "site", "off"}));

    // This box may add the site "site", which its server serves while its door is open.
    Door archiveDoor, siteDoor;
    std::atomic<bool> archiveAsked{false};
    // Answers for two roles: /site.plist is the user's site, and any other path is the archive
    // that keeps the queue busy. Each role waits at its own door, so the test can release one
    // while the other is still held.
    LoopbackHTTPServer held(
        [&](const HTTPRequestRecord& request) {
            if (request.target == "/site.plist") {
                siteDoor.pass();
                HTTPReply reply;
                reply.body = siteBag();
                return reply;
            }
            // Set before waiting at the door, so the main thread learns that the download is under
            // way while it is still stuck. It is atomic because the handler and the test run on
            // different threads.
            archiveAsked = true;
            archiveDoor.pass();
            HTTPReply missing;
            // The held install is meant to fail. It serves to occupy the queue and must not add a
            // resource to the final list.
            missing.status = 404;
            return missing;
        },
        root.pathFor("script-ca.pem"), root.pathFor("script-key.pem"));
    // No answer may still wait when the server stops.
    struct OpenOnLeaving {
        Door& archive;
        Door& site;
        // Declared after the server, so it is destroyed before it. When an ASSERT leaves the test
        // early, the doors still open first and no handler is left blocked while the server shuts
        // down.
        ~OpenOnLeaving() {
            archive.setShut(false);
            site.setShut(false);
        }
    } openOnLeaving{archiveDoor, siteDoor};
    AddedSites sites(root);
    sites.list.urls = {held.url("/site.plist")};

    vtest::CoordinatorScope second;
    auto m = KRXInstallableResourceManager::initWithPath(base);
    ASSERT_TRUE(m);
    // The queue is busy with a download when the coordinator has its merchants.
    archiveDoor.setShut(true);
    bool heldDone = false;
    m->installResourceNamedVersionURLMerchant("held", "1", held.url("/held.tgz"), "demo",
                                              [&](bool, bool) { heldDone = true; }, std::nullopt);
    // The store may answer just after the request has reached the server. Before that the queue
    // might still be free and reach its verdict too early, and the overlap under test would not
    // happen.
    ASSERT_TRUE(spinMainUntil([&] { return archiveAsked.load(); }));
    // The site is in neither entry, because it comes from the user's list. The channel "off" is
    // listed but disabled, which must count the same as not being listed.
    store.setScript(pf::Value::dictionary(
        {{"vendorBags", pf::Value::array({pf::Value::dictionary({{"merchant", "demo"}, {"enabled", true}}),
                                          pf::Value::dictionary({{"merchant", "off"}, {"enabled", false}})})}}));
    bool connected = false;
    KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { connected = true; });
    // The site's door is still open here, so this load hears from the store and the site alike.
    // The verdict it leads to waits behind the held download.
    ASSERT_TRUE(spinMainUntil([&] { return connected && second.coordinator()->hasLoadedMerchants(); }));
    pf::Ref<KRXMerchant> site = second.coordinator()->merchantWithIdentifier("site");
    ASSERT_TRUE(site && site->info()->enabled()) << "the user's site is among the merchants";

    // Another update begins; its site has not answered yet when the queue gets to the verdict.
    siteDoor.setShut(true);
    bool updated = false;
    second.coordinator()->_updateMerchants([&] { updated = true; });
    // Checked straight after the call, without running the main loop: beginning an update already
    // disables the site. A verdict that read the enabled flag at this moment would delete its
    // resources.
    EXPECT_FALSE(site->info()->enabled());
    // Releases the queue in the middle of the second update. The download ends with the 404, and
    // the waiting verdict runs while the site's door is still shut.
    archiveDoor.setShut(false);
    ASSERT_TRUE(spinMainUntil([&] { return heldDone; }));
    m->waitUntilIdle();
    EXPECT_TRUE(pf::fileExists(folderOf("site") + "/a.txt")) << "the site's resources outlive the update under way";
    EXPECT_TRUE(pf::fileExists(folderOf("demo") + "/a.txt"));
    EXPECT_FALSE(pf::fileExists(base + "/off")) << "a disabled channel's resources go";

    siteDoor.setShut(false);
    ASSERT_TRUE(spinMainUntil([&] { return updated; }));
    EXPECT_TRUE(site->info()->enabled());
    m->waitUntilIdle();
    EXPECT_TRUE(pf::fileExists(folderOf("site") + "/a.txt"));
    std::vector<std::string> kept;
    for (const auto& record : m->resources()) kept.push_back(record->path());
    // The order of the list is not under test, so the paths are sorted before they are compared.
    // "demo" comes before "site".
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{folderOf("demo"), folderOf("site")}));
}

// A user's site that does not answer at the first full load after a restart may still be there:
// its resources, and every folder whose channel is unknown, wait for an update that hears from
// every site. Then the verdict is the coordinator's.
TEST_F(ResourcesAcrossARestartTest, ASiteThatDoesNotAnswerKeepsItsResources) {
    ASSERT_NO_FATAL_FAILURE(installedBefore({"demo", "site", "gone"}));
    // These two values are changed by the test and read by the server's handler on another thread,
    // hence atomic.
    std::atomic<int> siteStatus{503};
    // A captive portal answers every address with its own page.
    std::atomic<bool> pageInstead{false};
    LoopbackHTTPServer siteServer(
        [&](const HTTPRequestRecord&) {
            HTTPReply reply;
            reply.status = siteStatus.load();
            // The portal page comes with status 200 like a good answer. Telling them apart takes
            // parsing the body, so a check of the status alone would not do.
            if (reply.status == 200) reply.body = pageInstead ? "<html><body>Sign in to the network</body></html>" : siteBag();
            return reply;
        },
        root.pathFor("script-ca.pem"), root.pathFor("script-key.pem"));
    AddedSites sites(root);

    vtest::CoordinatorScope second;
    auto m = KRXInstallableResourceManager::initWithPath(base);
    ASSERT_TRUE(m);
    connectWithChannels({"demo"});
    // Waits for the update to finish and then for the manager's queue, so that a removal caused by
    // this update is complete before the folders are checked.
    auto update = [&] {
        bool updated = false;
        second.coordinator()->_updateMerchants([&] { updated = true; });
        EXPECT_TRUE(spinMainUntil([&] { return updated; }));
        m->waitUntilIdle();
    };
    // Nothing listens on port 1 of the loopback address.
    const std::string unreachable = "https://127.0.0.1:1/site.plist";
    // The first three fields set up the sites for one update. The last three are what must hold
    // after it: whether the coordinator counts as loaded, and whether the folders of "site" and
    // "gone" are still there.
    struct Case {
        int status;
        bool page;
        std::vector<std::string> sites;
        bool loaded;
        bool siteKept;
        bool goneKept;
    };
    // The order of the rows matters, because a removed folder does not come back. An error status,
    // a page that is no property list, and one unreachable site beside a good one must each keep
    // everything. In the last row every listed site answers, so "gone", known to neither store nor
    // sites, is removed while "site" stays.
    const Case cases[] = {
        {503, false, {siteServer.url("/site.plist")}, false, true, true},
        {200, true, {siteServer.url("/site.plist")}, false, true, true},
        {200, false, {siteServer.url("/site.plist"), unreachable}, false, true, true},
        // The user removed the site that never answers.
        {200, false, {siteServer.url("/site.plist")}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sites) + (c.page ? " page" : ""));
        siteStatus = c.status;
        pageInstead = c.page;
        sites.list.urls = c.sites;
        update();
        EXPECT_EQ(second.coordinator()->hasLoadedMerchants(), c.loaded);
        EXPECT_EQ(pf::fileExists(folderOf("site") + "/a.txt"), c.siteKept);
        EXPECT_EQ(pf::fileExists(base + "/gone"), c.goneKept);
        EXPECT_TRUE(pf::fileExists(folderOf("demo") + "/a.txt"));
    }
}
