/*
 * Runs the migration's event handler inside the test process, against a temporary root folder, and
 * checks its log lines, its posted answers and the preferences it leaves behind. An identity
 * double replaces the privileged user switches, so a test can make a chosen step fail without
 * needing root. A test fills the root domain, hands over an event, then collects the answers
 * through the run loop, where a sentinel marks the end of what was posted. FailureRows builds a
 * separate root, identity and log for each case, while the other tests use the fixture's own.
 */
#include "app/krxmigration/KRXMigration.h"
#include "app/krxmigration/MigrationIdentity.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXIRMigration.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// Relative to a user's home folder: the tests join it to var/mobile/ or var/root/ to reach the
// same domain's file for either user.
constexpr const char* kDomainFile = "Library/Preferences/com.zelto.VimmeraIR.plist";
// Must differ from both answer names, since postedAnswers() recognises the end of the queue by
// this name alone.
constexpr const char* kSentinel = "com.zelto.vimmera.krxmigration.test-sentinel";

// The box-root identity, with each step able to fail the way the box's calls can.
class IdentityDouble final : public krx::MigrationIdentity {
public:
    // Only the user lookup goes to the box-root identity. Both switches are answered here and
    // leave the process's real user ids alone.
    explicit IdentityDouble(std::string root) : _real(krx::makeIdentityForBoxRoot(std::move(root))) {}
    uid_t effectiveUserID() override { return euid; }
    bool lookUpUser(const std::string& name, uid_t& uid) override { return _real->lookUpUser(name, uid); }
    bool switchToUser(const std::string&, uid_t) override {
        // The comma expression sets errno first and then returns false, because the expected log
        // text is built from the error code: EPERM must come out as "[Operation not permitted]". A
        // value of 0 means the switch succeeds.
        if (switchError) return errno = switchError, false;
        return true;
    }
    bool switchBackToRoot() override {
        // Runs after the mobile data is written and before the root domain is cleared, so a hook
        // can change the root keys between those two steps. It runs even if the switch back is
        // then made to fail.
        if (beforeSwitchBack) beforeSwitchBack();
        if (switchBackError) return errno = switchBackError, false;
        return true;
    }

    // Zero passes the handler's root check whoever runs the tests; a row sets 501 to be refused.
    uid_t euid = 0;
    int switchError = 0;
    int switchBackError = 0;
    std::function<void()> beforeSwitchBack;

private:
    std::unique_ptr<krx::MigrationIdentity> _real;
};

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdir makes one level at a time, so var has to come first. The mobile folder also
        // decides the user lookup: once it is removed, looking up the user fails with "No such
        // file or directory".
        ASSERT_EQ(mkdir(root.pathFor("var").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(root.pathFor("var/mobile").c_str(), 0700), 0);
        observeAnswers();
    }

    // The answers on the current root's notifications.
    void observeAnswers() {
        // Assigning a new object drops this fixture's hold on the previous one. A test that makes
        // another root must call this again after creating it, or it would still be listening on
        // the earlier root.
        notifications = pf::SystemNotifications::create();
        ASSERT_TRUE(notifications);
        for (const char* name : {pf::kKRXIRMigrationFinishNotification,
                                 pf::kKRXIRMigrationNoChangesNotification, kSentinel})
            notifications->addObserverForName(name, [this](const std::string& n) { answers.push_back(n); });
    }

    void writeRootDomain(const pf::Value& entries) {
        auto store = pf::PreferenceStore::sharedInstance();
        // The first argument holds the values to set and the second the keys to remove; a null
        // value in either place means there is nothing of that kind to do.
        store->setMultiple(entries, pf::Value(), pf::kKRXIRPreferencesDomain, "root",
                           pf::kPFPreferencesAnyHost);
        // A fatal assertion in a helper returns from the helper only, so the calling test carries
        // on after a failed write.
        ASSERT_TRUE(store->synchronize(pf::kKRXIRPreferencesDomain, "root", pf::kPFPreferencesAnyHost));
    }
    pf::Value rootKeys() {
        // Null once the domain has no keys left, which the test of a complete move relies on.
        return pf::PreferenceStore::sharedInstance()->copyKeyList(pf::kKRXIRPreferencesDomain, "root",
                                                                   pf::kPFPreferencesAnyHost);
    }
    std::string mobileFile() { return root.pathFor(std::string("var/mobile/") + kDomainFile); }
    bool mobileFileExists() { return access(mobileFile().c_str(), F_OK) == 0; }

    // Every answer posted so far: a sentinel posted last comes back after all of them.
    std::vector<std::string> postedAnswers() {
        EXPECT_TRUE(pf::SystemNotifications::postNotificationName(kSentinel));
        // Waits at most 100 passes of 0.05 s, about 5 s, and stops as soon as the sentinel is the
        // newest entry. This lets a test prove that nothing was answered without sleeping for a
        // fixed time.
        for (int pass = 0; pass < 100 && (answers.empty() || answers.back() != kSentinel); ++pass)
            pf::RunLoop::current()->runOnce(0.05);
        std::vector<std::string> result(answers.begin(), answers.end());
        // The sentinel is removed only if it arrived; after a timeout the answers collected so far
        // are returned as they are.
        if (!result.empty() && result.back() == kSentinel) result.pop_back();
        // Emptied so that the next call, or the next row, reports only its own answers.
        answers.clear();
        return result;
    }

    void handle(const pf::Value& event) { krx::HandleMigrationNotifyEvent(environment, event); }
    pf::Value startEvent() { return pf::Value::dictionary({{"Name", pf::kKRXIRMigrationStartNotification}}); }

    vtest::TestRoot root;
    IdentityDouble identity{root.path()};
    Lines lines;
    // Members are initialised in the order they are declared. The identity's initialiser reads
    // root and this one takes identity, so both have to stay above it.
    krx::MigrationEnvironment environment{
        identity, [this](int priority, const std::string& text) { lines.emplace_back(priority, text); }};
    pf::Ref<pf::SystemNotifications> notifications;
    std::vector<std::string> answers;
};

// A number, a string and a boolean, so comparing the written file with this value also checks that
// the types survive the move. Its three entries are the 3 in the "Migrating 3 prefs.." line.
const pf::Value kThreeEntries = pf::Value::dictionary({{"a", 1}, {"b", "x"}, {"c", true}});

TEST_F(MigrationTest, MovesEveryEntryToTheMobileUserAndClearsRoot) {
    writeRootDomain(kThreeEntries);
    handle(startEvent());

    std::string uid = std::to_string(getuid());
    // The whole list is compared, so order counts: the root preferences may be cleared only after
    // the mobile data is written, or a failure in between would lose them.
    EXPECT_EQ(lines, (Lines{{LOG_NOTICE, "Migrating 3 prefs..\n"},
                            {LOG_NOTICE, "Switching to mobile user id " + uid + "\n"},
                            {LOG_NOTICE, "Writing mobile data.\n"},
                            {LOG_NOTICE, "Clearing old root preferences.\n"},
                            {LOG_NOTICE, "Signaling Vimmera [0].\n"}}));
    EXPECT_EQ(postedAnswers(), std::vector<std::string>{pf::kKRXIRMigrationFinishNotification});
    pf::Value written = pf::propertyListWithContentsOfFile(mobileFile());
    EXPECT_TRUE(written == kThreeEntries) << written.description();
    EXPECT_TRUE(rootKeys().isNull());
    pf::Value rootFile = pf::propertyListWithContentsOfFile(root.pathFor(std::string("var/root/") + kDomainFile));
    EXPECT_EQ(rootFile.count(), 0u);
}

// Each way the move can fail, with what it logs, what it answers and what it leaves on disk. Each
// row runs on a fresh root of its own.
TEST_F(MigrationTest, FailureRows) {
    // In the expected lines a row leaves out the closing "Signaling" line, which the loop adds for
    // every row. The answer follows from whether mobile data was written: finish if it was, even
    // when a later step fails, and no-changes otherwise.
    struct Row {
        const char* what;
        pf::Value rootEntries;
        std::function<void(IdentityDouble&, vtest::TestRoot&)> arrange;
        std::function<Lines(const std::string& uid)> expected;
        const char* answer;
        size_t rootKeysLeft;
        bool mobileWritten;
    };
    auto none = [](IdentityDouble&, vtest::TestRoot&) {};
    auto startOfMove = [](const std::string& uid) {
        return Lines{{LOG_NOTICE, "Migrating 3 prefs..\n"},
                     {LOG_NOTICE, "Switching to mobile user id " + uid + "\n"}};
    };
    // Takes its first list by value, so the caller's list stays as it was and the extended copy is
    // returned.
    auto plus = [](Lines lines, Lines more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    const Row rows[] = {
        {"not root", kThreeEntries, [](IdentityDouble& i, vtest::TestRoot&) { i.euid = 501; },
         [](const std::string&) { return Lines{{LOG_ERR, "Must be run as root.\n"}}; },
         pf::kKRXIRMigrationNoChangesNotification, 3, false},
        {"no mobile user", kThreeEntries,
         [](IdentityDouble&, vtest::TestRoot& r) { ASSERT_EQ(rmdir(r.pathFor("var/mobile").c_str()), 0); },
         [](const std::string&) {
             return Lines{{LOG_ERR, "Failed to get uid for mobile [No such file or directory].\n"}};
         },
         pf::kKRXIRMigrationNoChangesNotification, 3, false},
        {"root domain absent", pf::Value(), none,
         [](const std::string&) { return Lines{{LOG_NOTICE, "No data to migrate.\n"}}; },
         pf::kKRXIRMigrationNoChangesNotification, 0, false},
        {"root domain empty", pf::Value::dictionary(), none,
         [](const std::string&) { return Lines{{LOG_NOTICE, "No data to migrate.\n"}}; },
         pf::kKRXIRMigrationNoChangesNotification, 0, false},
        {"switch fails", kThreeEntries, [](IdentityDouble& i, vtest::TestRoot&) { i.switchError = EPERM; },
         [&](const std::string& uid) {
             // Two opening lines plus this error make three, and the loop's closing line makes
             // four. The mobile file is not written, so all three root keys must still be there.
             return plus(startOfMove(uid),
                         {{LOG_ERR, "Failed to switch to user " + uid + " [Operation not permitted].\n"}});
         },
         pf::kKRXIRMigrationNoChangesNotification, 3, false},
        {"switch back fails", kThreeEntries,
         [](IdentityDouble& i, vtest::TestRoot&) { i.switchBackError = EPERM; },
         [&](const std::string& uid) {
             // The clear needs root again, so it is skipped when the switch back fails: the
             // entries then exist in both places, with three keys left in root and the mobile file
             // written.
             return plus(startOfMove(uid), {{LOG_NOTICE, "Writing mobile data.\n"},
                                            {LOG_ERR, "Failed to switch back to root. [Operation not permitted]\n"}});
         },
         pf::kKRXIRMigrationFinishNotification, 3, true},
        {"root keys gone before the clear", kThreeEntries,
         [](IdentityDouble& i, vtest::TestRoot&) {
             // Removes a, b and c from the root domain while the handler is in the middle of its
             // move. The handler has already read them, so the mobile copy is complete, but the
             // clear that follows reports an error.
             i.beforeSwitchBack = [] {
                 pf::PreferenceStore::sharedInstance()->setMultiple(
                     pf::Value(), pf::Value::array({"a", "b", "c"}), pf::kKRXIRPreferencesDomain, "root",
                     pf::kPFPreferencesAnyHost);
             };
         },
         [&](const std::string& uid) {
             return plus(startOfMove(uid), {{LOG_NOTICE, "Writing mobile data.\n"},
                                            {LOG_NOTICE, "Clearing old root preferences.\n"},
                                            {LOG_ERR, "Could not clear old root preferences.\n"}});
         },
         pf::kKRXIRMigrationFinishNotification, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        vtest::TestRoot rowRoot;
        ASSERT_EQ(mkdir(rowRoot.pathFor("var").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(rowRoot.pathFor("var/mobile").c_str(), 0700), 0);
        IdentityDouble rowIdentity(rowRoot.path());
        Lines rowLines;
        krx::MigrationEnvironment rowEnvironment{
            rowIdentity, [&](int priority, const std::string& text) { rowLines.emplace_back(priority, text); }};
        // Has to follow the creation of rowRoot so that the observers listen on this row's root,
        // and has to precede the handler so that no answer is missed.
        observeAnswers();
        // A null value means the domain is never written, while an empty dictionary is written as
        // such; the two rows check that both count as no data.
        if (!row.rootEntries.isNull()) writeRootDomain(row.rootEntries);
        // Comes after the domain is written, so that a row changes the conditions for the handler
        // and not for the preparation.
        row.arrange(rowIdentity, rowRoot);

        krx::HandleMigrationNotifyEvent(rowEnvironment, startEvent());

        EXPECT_EQ(rowLines, plus(row.expected(std::to_string(getuid())),
                                 {{LOG_NOTICE, "Signaling Vimmera [0].\n"}}));
        EXPECT_EQ(postedAnswers(), std::vector<std::string>{row.answer});
        EXPECT_EQ(rootKeys().count(), row.rootKeysLeft);
        bool written = access(rowRoot.pathFor(std::string("var/mobile/") + kDomainFile).c_str(), F_OK) == 0;
        EXPECT_EQ(written, row.mobileWritten);
    }
}

// Events other than the start, and events without a name, move nothing and answer nothing.
TEST_F(MigrationTest, OtherEventsAnswerNothing) {
    writeRootDomain(kThreeEntries);
    handle(pf::Value::dictionary({{"Name", "x"}}));
    EXPECT_EQ(lines, (Lines{{LOG_ERR, "Unrecognized notification x.\n"}}));
    lines.clear();
    // The value sits under a key other than Name, so the event counts as nameless. Like a Name
    // that is a number, it is ignored without a log line, whereas an unknown string is logged as
    // an error.
    handle(pf::Value::dictionary({{"Other", "com.zelto.vimmera.krxmigration.start"}}));
    handle(pf::Value::dictionary({{"Name", 5}}));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(postedAnswers().empty());
    EXPECT_EQ(rootKeys().count(), 3u);
}

}  // namespace
