/*
 * Runs the olventd program as a child process on a throwaway root and checks it from outside,
 * through its two sockets, its exit status and the olventctl tool. A test makes the root, starts a
 * Daemon on it and waits for ready() before it connects. RecordingSender then plays the sending
 * device, while a bare channel, a RecordingDelegate or olventctl itself plays the user interface.
 * Answers arrive through the test's own run loop, so waits go through runUntil() and not through
 * sleeps.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/Keychain.h"
#include "platform/receiver/OlventChannel.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "tests/platform/receiver/OlventTestSupport.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace olventtest;

namespace {

// olventd as a child on the test's root, ended (SIGTERM, then waited for) before the root goes.
class Daemon {
public:
    // Both processes return from fork(), and the child must not get back into the test. When execv
    // fails it leaves by _exit(127), which skips the exit handlers and buffered output it shares
    // with the parent. exited() then reports the child as gone and ready() gives false.
    explicit Daemon(const std::string& root, std::vector<std::string> extra = {}) {
        _pid = fork();
        if (_pid == 0) {
            std::vector<std::string> args{VIMMERA_OLVENTD, "--root", root};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            // argv points into the strings of args, so args must be complete before this loop and
            // must not change after it.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Daemon() { stop(); }

    // Waits until it listens; false when it exited first.
    bool ready(const std::string& root) {
        // The socket file is the sign of listening. The last exited() matters when the file is
        // there but this child is gone, for example a second daemon on a root that is already
        // served.
        std::string socket = root + "/var/run/olvent/sender.sock";
        return runUntil([&] { return exited() || std::filesystem::exists(socket); }) && !exited();
    }
    bool exited() {
        // A child can be waited for only once, so a status already held answers without another
        // waitpid.
        if (_status >= 0) return true;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) != _pid) return false;
        // Death by a signal is stored as 128, whichever signal it was. The value stays
        // non-negative, which is what marks the child as collected: exit(1) gives 1, a crash gives
        // 128.
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return true;
    }
    // The exit status, waiting for it.
    int status() {
        // Gives -1 when the wait runs out with the child still running, so a comparison with an
        // expected status fails instead of hanging.
        runUntil([&] { return exited(); }, 20);
        return _status;
    }
    void stop() {
        // The check of _pid comes first: after a failed fork it is -1, and kill(-1) would signal
        // every process the user may signal. A child that has ended is collected by exited() and
        // not signalled.
        if (_pid <= 0 || exited()) return;
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        // Marks the child as collected, so that the destructor after an explicit stop() does
        // nothing. The real exit status is not kept here.
        _status = 0;
    }

private:
    pid_t _pid = -1;
    int _status = -1;
};

int rawConnect(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The structure starts zeroed and the copy stops one byte short, so the path stays terminated.
    // A path too long for sun_path is cut and would name another file, so the test root has to be
    // short.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the daemon closes `fd` (reads end) within a few seconds.
bool closedByPeer(int fd) {
    // recv gives 0 only when the peer has closed. A daemon that keeps the connection open and
    // silent makes it return -1 after 5 s, which counts as not closed.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte;
    return recv(fd, &byte, 1, 0) == 0;
}

// False also when no connection could be made, so a caller may try again under runUntil(). The
// sender is kept in phone, and later calls go through it.
bool welcomedOverTheSocket(RecordingSender& phone) {
    phone.sender = pf::OlventSender::senderForSocket(pf::OlventSender::defaultSocketPath(), phone.handlers());
    if (!phone.sender) return false;
    phone.sender->hello("Phone");
    return phone.waitFor("welcome");
}

// The command goes through the shell, so its arguments are split at spaces. Only standard output
// is collected, the exit status is dropped, and pclose waits for the program to end.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Runs `program arguments…` and reads what it prints until a line holds `awaited`, then ends it
// (a sending olventctl stays connected until it is ended). Also returns when the program ends
// first, or when nothing new has come for 30 s, so that a fault fails the test instead of
// hanging it.
std::string readUntil(const std::vector<std::string>& arguments, const std::string& awaited) {
    int out[2];
    // Both ends close by themselves at exec. The copy that dup2 makes on standard output does not
    // inherit that flag, so it is the one descriptor of the pipe the program keeps.
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        std::vector<std::string> copy = arguments;
        std::vector<char*> argv;
        for (auto& argument : copy) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent holds a writing end, read would not report the end of the output after the
    // child has gone.
    close(out[1]);
    std::string output;
    // The search covers all the output so far, because the awaited text may be split between two
    // reads.
    while (output.find(awaited) == std::string::npos) {
        pollfd readable{out[0], POLLIN, 0};
        if (poll(&readable, 1, 30000) <= 0) break;
        char buffer[512];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, size_t(n));
    }
    close(out[0]);
    // The child has not been waited for yet, so its process number is still its own even if it has
    // already ended.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return output;
}

}  // namespace

TEST(OlventReceiverDaemon, CallsTimeOutOrFailAtOnceAndLateRepliesGoNowhere) {
    vtest::TestRoot root;
    Daemon daemon(root.path(), {"--call-timeout", "1"});
    ASSERT_TRUE(daemon.ready(root.path()));
    RecordingSender phone;
    ASSERT_TRUE(welcomedOverTheSocket(phone));
    phone.sender->call(pf::kOlventActivity);
    EXPECT_TRUE(phone.waitFor("reply 1 -6700")) << "no user interface";

    // Plays an interface that registers and then answers nothing, which leaves the daemon's
    // one-second call limit to end the call.
    auto silent = pf::OlventSocketChannel::connectTo(root.pathFor("var/run/olvent/ui.sock"));
    ASSERT_TRUE(silent);
    std::vector<pf::Value> calls;
    silent->setHandlers([&](const pf::Value& message) { calls.push_back(message); }, nullptr);
    silent->send(pf::Value::dictionary({{"op", "register"}}));
    // The registration takes effect at some later moment. Calls made before it are answered -6700
    // at once, so the call is repeated until one arrives at the silent interface.
    ASSERT_TRUE(runUntil([&] {
        phone.sender->call(pf::kOlventActivity);
        return runUntil([&] { return !calls.empty(); }, 0.2);
    }));
    ASSERT_TRUE(runUntil([&] {
        for (const auto& line : phone.lines)
            if (line.rfind("reply ", 0) == 0 && line != "reply 1 -6700" && line.find("-6700") != std::string::npos)
                return true;
        return false;
    }, 5)) << "the silent interface's call times out";
    // The id is the daemon's own, copied from the call it relayed, so the reply is well formed and
    // only too late.
    silent->send(pf::Value::dictionary({{"op", "reply"}, {"id", calls[0]["id"]}, {"status", 0}}));
    // A condition that stays false keeps the loop running for the whole time, which lets a wrongly
    // relayed reply arrive before the check.
    runUntil([] { return false; }, 0.3);
    for (const auto& line : phone.lines) EXPECT_EQ(line.find(" 0 "), std::string::npos) << line;
}

TEST(OlventReceiverDaemon, TheInterfaceConnectsWhenTheDaemonComesAndAgainAfterARestart) {
    vtest::TestRoot root;
    auto delegate = pf::make<RecordingDelegate>(std::set<std::string>{pf::kOlventActivity});
    OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate>(delegate));
    runUntil([] { return false; }, 0.3);  // no daemon yet: it keeps trying

    // Each try uses a new sender, so its call is number 1 and "reply 1 0" means the interface
    // answered. A try before the registration gets another status and is repeated.
    auto activityReaches = [&] {
        RecordingSender phone;
        if (!welcomedOverTheSocket(phone)) return false;
        phone.sender->call(pf::kOlventActivity);
        return runUntil([&] { return phone.has("reply 1 0"); }, 0.5);
    };
    {
        // The inner block ends this daemon before the next one starts, since a root takes one
        // daemon at a time.
        Daemon daemon(root.path());
        ASSERT_TRUE(daemon.ready(root.path()));
        EXPECT_TRUE(runUntil(activityReaches, 5));
    }
    Daemon again(root.path());
    ASSERT_TRUE(again.ready(root.path()));
    EXPECT_TRUE(runUntil(activityReaches, 5)) << "registered with the new daemon";
    OlventReceiverUIXPCServer_SetDelegate(nullptr);
    // Each daemon is tried only until the first success, so one call per daemon reaches the
    // delegate.
    EXPECT_EQ(delegate->count(pf::kOlventActivity), 2u);
}

TEST(OlventReceiverDaemon, OversizedOrMalformedMessagesCloseTheConnection) {
    vtest::TestRoot root;
    Daemon daemon(root.path());
    ASSERT_TRUE(daemon.ready(root.path()));
    const std::string senderPath = root.pathFor("var/run/olvent/sender.sock");
    // A frame is a four-byte length, highest byte first, then the body. 01 00 00 01 announces
    // 16,777,217 bytes and only two follow, so the daemon has to close on the length alone. The
    // other three bodies are filled in below.
    struct Case {
        const char* what;
        pf::Bytes bytes;
    } cases[] = {
        {"16 MiB + 1", {0x01, 0x00, 0x00, 0x01, 'b', 'p'}},
        {"not a dictionary", *pf::olventFrame(pf::Value::dictionary({{"op", "hello"}})) },
        {"no op", {}},
        {"XML", {}},
    };
    // A body that is an array, one without "op", and the XML form.
    auto frameOf = [](const pf::Bytes& body) {
        // A body of 300 bytes, 0x012C, gets the prefix 00 00 01 2C.
        uint32_t n = uint32_t(body.size());
        pf::Bytes frame{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    };
    cases[1].bytes = frameOf(*pf::dataWithPropertyList(pf::Value::array({"op"}), pf::PropertyListFormat::Binary));
    cases[2].bytes = frameOf(*pf::dataWithPropertyList(pf::Value::dictionary({{"name", "x"}}), pf::PropertyListFormat::Binary));
    cases[3].bytes = frameOf(*pf::dataWithPropertyList(pf::Value::dictionary({{"op", "hello"}}), pf::PropertyListFormat::XML));
    for (const auto& c : cases) {
        int fd = rawConnect(senderPath);
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole test program.
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()));
        EXPECT_TRUE(closedByPeer(fd)) << c.what;
        close(fd);
    }
}

TEST(OlventReceiverDaemon, RefusesAFolderItCannotTrustAndASecondDaemon) {
    vtest::TestRoot root;
    {
        Daemon first(root.path());
        ASSERT_TRUE(first.ready(root.path()));
        Daemon second(root.path());
        EXPECT_EQ(second.status(), 1) << "one daemon per root";
    }
    // The first daemon has ended with the block above, so its folder can be replaced by a plain
    // file.
    std::filesystem::remove_all(root.pathFor("var/run/olvent"));
    { FILE* f = fopen(root.pathFor("var/run/olvent").c_str(), "w"); ASSERT_TRUE(f); fclose(f); }
    Daemon onAFile(root.path());
    EXPECT_EQ(onAFile.status(), 1) << "not a directory";
    std::filesystem::remove(root.pathFor("var/run/olvent"));
    if (geteuid() != 0) GTEST_SKIP() << "the other-user cases need root";
    // The mode is already private to the owner, which leaves the ownership changed next as the
    // thing to refuse.
    ASSERT_TRUE(pf::createDirectory(root.pathFor("var/run/olvent"), true, nullptr, 0700));
    ASSERT_EQ(chown(root.pathFor("var/run/olvent").c_str(), 65534, 65534), 0);
    Daemon onAStrangersFolder(root.path());
    EXPECT_EQ(onAStrangersFolder.status(), 1) << "owned by another user";
}

TEST(OlventReceiverDaemon, APeerThatBecomesAnotherUserIsClosedBeforeItIsHeard) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
    vtest::TestRoot root;
    Daemon daemon(root.path());
    ASSERT_TRUE(daemon.ready(root.path()));
    const std::string uiPath = root.pathFor("var/run/olvent/ui.sock");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The connection is made as root and the user changes afterwards. The credentials a Unix
        // socket records at connect are therefore still root's, and looking at those alone would
        // let this peer in.
        int fd = rawConnect(uiPath);
        if (fd < 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
        auto frame = pf::olventFrame(pf::Value::dictionary({{"op", "register"}}));
        if (send(fd, frame->data(), frame->size(), MSG_NOSIGNAL) != ssize_t(frame->size())) _exit(3);
        // The child reports by its exit status, as a failed expectation in it would not reach the
        // parent: 0 closed, 1 left open, 2 no connection or no change of user, 3 not sent.
        _exit(closedByPeer(fd) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closed by the daemon";

    RecordingSender phone;
    ASSERT_TRUE(welcomedOverTheSocket(phone));
    phone.sender->call(pf::kOlventActivity);
    EXPECT_TRUE(phone.waitFor("reply 1 -6700")) << "the stranger never became the interface";
}

TEST(OlventReceiverDaemon, TheToolMasksSecretsAndRelaysACallToThePrintingDelegate) {
    vtest::TestRoot root;
    pf::KeychainItem item;
    item.service = "com.zelto.olvent";
    item.account = "melvira-password";
    item.secret = pf::Bytes{'s', '3', 'c', 'r', 'e', 't'};
    ASSERT_TRUE(pf::Keychain::sharedInstance()->addItem(item));
    Daemon daemon(root.path());
    ASSERT_TRUE(daemon.ready(root.path()));
    std::string tool = std::string(VIMMERA_OLVENTCTL) + " --root " + root.path();
    std::string status = run(tool + " status");
    EXPECT_NE(status.find("\"password\": \"****\""), std::string::npos) << status;
    EXPECT_EQ(status.find("s3cret"), std::string::npos);

    std::string delegateOutput = root.pathFor("delegate.out");
    pid_t printer = fork();
    if (printer == 0) {
        // Standard output is pointed at the file before the exec, and the tool inherits it.
        freopen(delegateOutput.c_str(), "w", stdout);
        execl(VIMMERA_OLVENTCTL, VIMMERA_OLVENTCTL, "--root", root.path().c_str(), "delegate", nullptr);
        _exit(127);
    }
    // The calls go once the stand-in interface has registered with the daemon.
    EXPECT_TRUE(runUntil([&] { return run(tool + " status").find("\"delegate\": true") != std::string::npos; }, 30));
    // No shell is involved here, so the JSON needs no further quoting. Reading stops at the reply
    // to the second call, and the tool is then ended.
    const std::string sent = readUntil({VIMMERA_OLVENTCTL, "--root", root.path(), "--password", "s3cret", "send",
                                        "olventUIPerform:inputParams:outputParams:", "\"showPIN\"",
                                        R"({"pin": "1234", "clientName": "Phone"})", "--",
                                        "olventUIPerform:inputParams:outputParams:", "\"hidePIN\"", "{}"},
                                       "reply 2 ");
    EXPECT_NE(sent.find("reply 2 status 0"), std::string::npos) << sent;
    // The printer is ended and waited for before its file is read, so nothing is still being
    // written.
    kill(printer, SIGTERM);
    waitpid(printer, nullptr, 0);
    // The second call, after "--", goes once the first is answered, from the same sender.
    EXPECT_LT(sent.find("reply 1 status 0"), sent.find("call 2 olventUIPerform")) << sent;
    EXPECT_EQ(sent.find("replaced"), std::string::npos) << sent;
    auto printed = pf::readTextFile(delegateOutput).value_or("");
    EXPECT_NE(printed.find("\"clientName\":\"Phone\",\"pin\":\"****\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("hidePIN"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("1234"), std::string::npos);
    EXPECT_EQ(sent.find("1234"), std::string::npos);
}
