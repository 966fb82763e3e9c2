/*
 * Checks the migration tool as a whole, first by calling its main function in the test process and
 * then by starting the built programs as children. In-process runs receive their events through a
 * pipe whose descriptor number is passed in an environment variable, and are given short
 * lifetimes. The launcher test posts a real notification and waits for the tool's answer, and the
 * last test measures how long the program lives by itself. Answers arrive through the run loop, so
 * a test has to drain it before looking at them.
 */
#include "app/krxmigration/KRXMigration.h"
#include "app/krxmigration/MigrationIdentity.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/launch/LaunchEvents.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXIRMigration.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that children
// inherit the test's environment.
extern char** environ;

namespace {

using Lines = std::vector<std::pair<int, std::string>>;
using SteadyClock = std::chrono::steady_clock;

const pf::Value kThreeEntries = pf::Value::dictionary({{"a", 1}, {"b", "x"}, {"c", true}});

// Builds one event as a single line of JSON, so several events are made by joining the results.
// The name is inserted without escaping and so must not contain quotes or backslashes.
std::string startLine(const std::string& name) {
    return "{\"Name\":\"" + name + "\",\"Stream\":\"com.zelto.notifyd.matching\"}\n";
}

void writeRootDomain(const pf::Value& entries) {
    auto store = pf::PreferenceStore::sharedInstance();
    store->setMultiple(entries, pf::Value(), pf::kKRXIRPreferencesDomain, "root", pf::kPFPreferencesAnyHost);
    ASSERT_TRUE(store->synchronize(pf::kKRXIRPreferencesDomain, "root", pf::kPFPreferencesAnyHost));
}

// A root with the mobile user's folder, answers collected as they come.
class ToolRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir(root.pathFor("var").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(root.pathFor("var/mobile").c_str(), 0700), 0);
        notifications = pf::SystemNotifications::create();
        ASSERT_TRUE(notifications);
        for (const char* name : {pf::kKRXIRMigrationFinishNotification, pf::kKRXIRMigrationNoChangesNotification})
            notifications->addObserverForName(name, [this](const std::string& n) { answers.push_back(n); });
    }
    // The variable belongs to the whole process. Left set, it would point the next test, or a
    // spawned child, at a descriptor number that no longer means anything to it.
    void TearDown() override { unsetenv(pf::kLaunchEventsFDVariable); }

    // A launcher's pipe holding `input`, named in the environment for the tool's registration.
    void handEvents(const std::string& input) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Nothing reads the pipe yet, so the input must fit into the pipe's buffer, or this write
        // would block for good.
        ASSERT_EQ(write(fds[1], input.data(), input.size()), ssize_t(input.size()));
        // With the only write end closed, the reader gets end of file after the last event instead
        // of waiting for more. The read end stays open for the tool.
        close(fds[1]);
        setenv(pf::kLaunchEventsFDVariable, std::to_string(fds[0]).c_str(), 1);
    }
    void drainAnswers(size_t expected) {
        // Returns once enough answers are in, or after 100 passes of 0.05 s, about 5 s. A timeout
        // is not reported here; the caller's comparison of the answers shows it.
        for (int pass = 0; pass < 100 && answers.size() < expected; ++pass) pf::RunLoop::current()->runOnce(0.05);
    }

    vtest::TestRoot root;
    std::unique_ptr<krx::MigrationIdentity> identity = krx::makeIdentityForBoxRoot(root.path());
    Lines lines;
    // The identity's initialiser needs root, and this one dereferences identity, so the three must
    // keep this order of declaration.
    krx::MigrationEnvironment environment{
        *identity, [this](int priority, const std::string& text) { lines.emplace_back(priority, text); }};
    pf::Ref<pf::SystemNotifications> notifications;
    std::vector<std::string> answers;
};

TEST_F(ToolRunTest, HandlesEveryEventOfItsLifetime) {
    writeRootDomain(kThreeEntries);
    // All three events are in the pipe before the tool starts. The first start moves the entries,
    // "x" is logged but not answered, and the second start finds the root domain empty, so two
    // answers are expected: finish, then no-changes.
    handEvents(startLine(pf::kKRXIRMigrationStartNotification) + startLine("x") +
               startLine(pf::kKRXIRMigrationStartNotification));
    EXPECT_EQ(krx::MigrationToolMain(environment, 0.3), 0);
    drainAnswers(2);
    EXPECT_EQ(answers, (std::vector<std::string>{pf::kKRXIRMigrationFinishNotification,
                                                 pf::kKRXIRMigrationNoChangesNotification}));
    ASSERT_GE(lines.size(), 4u);
    // The first move logs five lines, at indexes 0 to 4, and this is its last. The unknown event
    // adds index 5 and the second start adds 6 and 7, giving 5 + 1 + 2 = 8 lines.
    EXPECT_EQ(lines[4], (std::pair<int, std::string>{LOG_NOTICE, "Signaling Vimmera [0].\n"}));
    EXPECT_EQ(lines[5], (std::pair<int, std::string>{LOG_ERR, "Unrecognized notification x.\n"}));
    EXPECT_EQ(lines[6], (std::pair<int, std::string>{LOG_NOTICE, "No data to migrate.\n"}));
    EXPECT_EQ(lines.size(), 8u);
}

TEST_F(ToolRunTest, EndsAfterItsLifetimeWithoutEvents) {
    // Also drops a value inherited from whatever started the test program, so the run has no event
    // source.
    unsetenv(pf::kLaunchEventsFDVariable);
    auto start = SteadyClock::now();
    EXPECT_EQ(krx::MigrationToolMain(environment, 0.3), 0);
    EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(lines.empty());
}

// One thread: a handler still running when the lifetime is up finishes before the loop stops.
class SlowIdentity final : public krx::MigrationIdentity {
public:
    explicit SlowIdentity(std::string root) : _real(krx::makeIdentityForBoxRoot(std::move(root))) {}
    uid_t effectiveUserID() override { return 0; }
    bool lookUpUser(const std::string& name, uid_t& uid) override { return _real->lookUpUser(name, uid); }
    bool switchToUser(const std::string&, uid_t) override {
        // Outlasts the lifetime on purpose: the timer is due while the move is half done.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return true;
    }
    bool switchBackToRoot() override { return true; }

private:
    std::unique_ptr<krx::MigrationIdentity> _real;
};

TEST_F(ToolRunTest, AHandlerRunningAtTheEndFinishesFirst) {
    writeRootDomain(kThreeEntries);
    handEvents(startLine(pf::kKRXIRMigrationStartNotification));
    SlowIdentity slow(root.path());
    krx::MigrationEnvironment slowEnvironment{
        slow, [this](int priority, const std::string& text) { lines.emplace_back(priority, text); }};
    // The lifetime is 0.1 s but the user switch alone sleeps for 0.4 s, so the timer falls due
    // during the move. Five log lines ending in "Signaling" show that the move still ran to its
    // end.
    EXPECT_EQ(krx::MigrationToolMain(slowEnvironment, 0.1), 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back().second, "Signaling Vimmera [0].\n");
    drainAnswers(1);
    EXPECT_EQ(answers, std::vector<std::string>{pf::kKRXIRMigrationFinishNotification});
}

pid_t spawnProgram(const std::vector<std::string>& arguments, int* stderrFD = nullptr) {
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive this call; the cast is needed
    // because posix_spawn takes non-const pointers. The list must end with a null pointer.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (stderrFD) {
        // Both ends are close-on-exec, so the child does not keep the originals. The dup2 action
        // gives it a copy as descriptor 2, which stays open across the exec.
        if (pipe2(fds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    }
    pid_t pid = -1;
    // The first argument is used as a path, with no search through PATH. posix_spawn returns its
    // error number directly, so any non-zero result counts as failure and gives -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (stderrFD) {
        // The parent must give up its copy of the write end, or reading would never reach end of
        // file after the child exits. The read end passes to the caller, who has to close it.
        close(fds[1]);
        *stderrFD = fds[0];
    }
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    // Blocks until the child ends and reaps it. A child killed by a signal has no exit status and
    // gives -1, which cannot be confused with a real status from 0 to 255.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

size_t socketCount(const std::string& folder) {
    size_t count = 0;
    // A folder that does not exist yet counts as zero sockets, so callers can poll before anything
    // has created it.
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory))
            if (std::string(entry->d_name).find(".sock") != std::string::npos) ++count;
        closedir(directory);
    }
    return count;
}

TEST_F(ToolRunTest, TheLauncherStartsTheToolOnThePost) {
    writeRootDomain(kThreeEntries);
    std::string folder = root.pathFor("var/run/notify");
    // Taken before the launcher starts and after SetUp has registered its own observers, so only a
    // rise above this number points to the launcher.
    size_t before = socketCount(folder);
    pid_t launcher = spawnProgram({VIMMERA_LAUNCHD, "--root", root.path(), "--entries", VIMMERA_LAUNCH_ENTRIES});
    ASSERT_GT(launcher, 0);
    // Waits up to 200 passes of 0.025 s, about 5 s, for a new socket. Posting before the launcher
    // listens could lose the start notification, and the tool would then never be started.
    for (int pass = 0; pass < 200 && socketCount(folder) <= before; ++pass) pf::RunLoop::current()->runOnce(0.025);
    ASSERT_GT(socketCount(folder), before);

    ASSERT_TRUE(pf::SystemNotifications::postNotificationName(pf::kKRXIRMigrationStartNotification));
    drainAnswers(1);  // up to 5 s
    // Ends the launcher before the checks, so a failed expectation does not leave it running.
    vtest::endChild(launcher);
    EXPECT_EQ(answers, std::vector<std::string>{pf::kKRXIRMigrationFinishNotification});
    pf::Value written = pf::propertyListWithContentsOfFile(
        root.pathFor("var/mobile/Library/Preferences/com.zelto.VimmeraIR.plist"));
    EXPECT_TRUE(written == kThreeEntries) << written.description();
    pf::Value rootFile = pf::propertyListWithContentsOfFile(
        root.pathFor("var/root/Library/Preferences/com.zelto.VimmeraIR.plist"));
    EXPECT_EQ(rootFile.count(), 0u);
}

TEST_F(ToolRunTest, TheProgramLivesItsLifetimeAndRefusesOtherArguments) {
    // A wrong argument has to end the program with status 2, which sets it apart from the 0 of a
    // normal run.
    EXPECT_EQ(exitStatus(spawnProgram({VIMMERA_KRXMIGRATION, "--bogus"})), 2);
    auto start = SteadyClock::now();
    // No event is sent, so the program has nothing to do but wait out its lifetime. This makes the
    // test itself take at least 20 s.
    pid_t tool = spawnProgram({VIMMERA_KRXMIGRATION, "--root", root.path()});
    ASSERT_GT(tool, 0);
    EXPECT_EQ(exitStatus(tool), 0);
    auto lived = SteadyClock::now() - start;
    EXPECT_GE(lived, std::chrono::seconds(20));
    // The upper bound only says it ends of itself; a busy machine may start and end it late.
    EXPECT_LT(lived, std::chrono::seconds(40));
}

}  // namespace
