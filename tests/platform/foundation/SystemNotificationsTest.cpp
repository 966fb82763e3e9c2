#include "platform/foundation/SystemNotifications.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace pf;

namespace {

// Runs the current loop until `done` holds; the datagrams are already queued when this is called.
template <typename Predicate> void runUntil(Predicate done) {
    for (int pass = 0; pass < 100 && !done(); ++pass) RunLoop::current()->runOnce(1);
}

std::string socketFileIn(const std::string& folder) {
    for (auto& entry : std::filesystem::directory_iterator(folder)) return entry.path().string();
    return {};
}

}  // namespace

TEST(SystemNotifications, PostingFromAnotherProcessReachesObserversOfThatName) {
    vtest::TestRoot root;
    Ref<Error> error;
    auto first = SystemNotifications::create(&error);
    auto second = SystemNotifications::create(&error);
    ASSERT_TRUE(first && second) << (error ? error->description() : "");
    std::vector<std::string> log;
    first->addObserverForName("box.settings.changed", [&](auto& name) { log.push_back("1:" + name); });
    first->addObserverForName("box.settings.changed", [&](auto& name) { log.push_back("1b:" + name); });
    int removed = first->addObserverForName("box.other", [&](auto& name) { log.push_back("1:" + name); });
    first->removeObserver(removed);
    second->addObserverForName("box.other", [&](auto& name) { log.push_back("2:" + name); });

    struct stat info;
    ASSERT_EQ(stat(root.pathFor("var/run/notify").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = SystemNotifications::postNotificationName("box.settings.changed") &&
                  SystemNotifications::postNotificationName("box.other");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Delivered in the mode the observers were made for (the default one), not in others.
    EXPECT_EQ(RunLoop::current()->runOnce(0, "modal"), RunLoop::RunResult::TimedOut);
    EXPECT_TRUE(log.empty());
    runUntil([&] { return log.size() >= 3; });
    EXPECT_EQ(log, (std::vector<std::string>{"1:box.settings.changed", "1b:box.settings.changed",
                                             "2:box.other"}));

    // An observer that is gone takes its socket with it.
    second = nullptr;
    first = nullptr;
    EXPECT_TRUE(std::filesystem::is_empty(root.pathFor("var/run/notify")));
}

TEST(SystemNotifications, RefusesBadNames) {
    vtest::TestRoot root;
    auto observer = SystemNotifications::create();
    ASSERT_TRUE(observer);
    const std::string bad[] = {"", std::string(256, 'x'), std::string("a\0b", 3)};
    for (const auto& name : bad) {
        Ref<Error> error;
        EXPECT_FALSE(SystemNotifications::postNotificationName(name, &error));
        EXPECT_TRUE(error);
        EXPECT_EQ(observer->addObserverForName(name, [](auto&) {}), 0);
    }
    EXPECT_TRUE(SystemNotifications::postNotificationName(std::string(255, 'x')));
}

TEST(SystemNotifications, DropsDatagramsFromOtherUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to become another user";
    vtest::TestRoot root;
    auto observer = SystemNotifications::create();
    ASSERT_TRUE(observer);
    std::vector<std::string> log;
    observer->addObserverForName("box.reboot", [&](auto& name) { log.push_back(name); });
    std::string path = socketFileIn(root.pathFor("var/run/notify"));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Connect while still allowed into the folder, then send as someone else.
        int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(2);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(send(fd, "box.reboot", 10, 0) == 10 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);

    ASSERT_TRUE(SystemNotifications::postNotificationName("box.reboot"));
    runUntil([&] { return !log.empty(); });
    RunLoop::current()->runOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"box.reboot"}));  // ours only, once
}

TEST(SystemNotifications, StatesAreSharedBetweenProcessesAndBoundToTheirName) {
    vtest::TestRoot root;
    const std::string name = "com.zelto.olvent.cloudConnectivity";
    EXPECT_EQ(SystemNotifications::stateForName(name), 0u) << "never set";
    ASSERT_TRUE(SystemNotifications::setStateForName(name, 1));
    ASSERT_TRUE(SystemNotifications::setStateForName("box.big", UINT64_MAX));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(SystemNotifications::stateForName(name) == 1 && SystemNotifications::stateForName("box.big") == UINT64_MAX ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process reads the states";

    EXPECT_FALSE(SystemNotifications::setStateForName("", 1));
    EXPECT_FALSE(SystemNotifications::setStateForName(std::string(300, 'a'), 1));
    EXPECT_EQ(SystemNotifications::stateForName(std::string("a\0b", 3)), 0u);

    std::string stateFolder = root.pathFor("var/run/notify/state");
    struct stat info;
    ASSERT_EQ(lstat(stateFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::string file;
    for (auto& entry : std::filesystem::directory_iterator(stateFolder)) {
        ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        if (entry.path().filename().string().size() == 64) file = entry.path().string();
    }
    ASSERT_FALSE(file.empty()) << "named by a hex digest";
}

TEST(SystemNotifications, AStateFileOfAnotherNameOrALinkReadsZero) {
    vtest::TestRoot root;
    ASSERT_TRUE(SystemNotifications::setStateForName("box.a", 7));
    ASSERT_TRUE(SystemNotifications::setStateForName("box.b", 9));
    std::string folder = root.pathFor("var/run/notify/state");
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 2u);
    std::string target = root.pathFor("elsewhere");
    {
        FILE* out = fopen(target.c_str(), "w");
        ASSERT_TRUE(out);
        fputs("5\nbox.a", out);
        fclose(out);
    }
    // Whichever file belongs to box.a: swapping in b's contents, then a link, must not be believed.
    for (const auto& path : files) {
        std::filesystem::path copy = path + ".saved";
        std::filesystem::copy_file(path, copy);
        std::filesystem::remove(path);
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    EXPECT_EQ(SystemNotifications::stateForName("box.a"), 0u) << "a planted link is not followed";
    for (const auto& path : files) {
        std::filesystem::remove(path);
        std::filesystem::rename(path + ".saved", path);
    }
    EXPECT_EQ(SystemNotifications::stateForName("box.a"), 7u);
    std::filesystem::copy_file(files[0], root.pathFor("first"));
    std::filesystem::copy_file(files[1], files[0], std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(root.pathFor("first"), files[1], std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(SystemNotifications::stateForName("box.a"), 0u) << "the file holds the other name";
    EXPECT_EQ(SystemNotifications::stateForName("box.b"), 0u);
    ASSERT_TRUE(SystemNotifications::setStateForName("box.a", 8)) << "a write replaces what lies there";
    EXPECT_EQ(SystemNotifications::stateForName("box.a"), 8u);
}

// An observer that names the users it accepts takes their posts and nobody else's; a privileged
// poster may send as another user, which an observer of that user then takes.
TEST(SystemNotifications, AcceptedSendersAndPostingAsAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to post as another user";
    vtest::TestRoot root;
    constexpr uid_t kOther = 65534;
    auto ownOnly = SystemNotifications::create();
    auto ownAndOther = SystemNotifications::create(nullptr, kRunLoopDefaultMode, {geteuid(), kOther});
    auto otherOnly = SystemNotifications::create(nullptr, kRunLoopDefaultMode, {kOther});
    ASSERT_TRUE(ownOnly && ownAndOther && otherOnly);
    std::vector<std::string> own, both, other;
    ownOnly->addObserverForName("box.a", [&](auto& name) { own.push_back(name); });
    ownAndOther->addObserverForName("box.a", [&](auto& name) { both.push_back(name); });
    otherOnly->addObserverForName("box.a", [&](auto& name) { other.push_back(name); });

    ASSERT_TRUE(SystemNotifications::postNotificationName("box.a", nullptr,
                                                          SystemNotifications::Sender{kOther, kOther}));
    ASSERT_TRUE(SystemNotifications::postNotificationName("box.a"));
    runUntil([&] { return own.size() == 1 && both.size() == 2 && other.size() == 1; });
    RunLoop::current()->runOnce(0);
    EXPECT_EQ(own.size(), 1u);    // its own user's post only
    EXPECT_EQ(both.size(), 2u);   // both
    EXPECT_EQ(other.size(), 1u);  // the other user's post only
}
