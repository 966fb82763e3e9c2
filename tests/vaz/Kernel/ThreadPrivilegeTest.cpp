#include "vaz/vurozu-partners/src/Kernel/Thread.h"
#include "vaz/vurozu-partners/src/Kernel/ThreadPool.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>

using namespace duzuraz;
using namespace duzuraz::DURAdiroz;

namespace {

class FlagThread : public Thread {
public:
    FlagThread() : Thread("flag") {}
    ~FlagThread() override { (void)Wait(); }
    void Run() override { ran = true; }
    std::atomic<bool> ran{false};
};

// Runs `body` in a child process that has given up root (when the tests run as root), so that
// real-time scheduling and, if asked, new threads are refused as on a user's machine. The exit
// code of the child is the result.
int inUnprivilegedChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace

TEST(ThreadPrivilege, WithoutRealTimePrivilegeTheThreadStillRuns) {
    EXPECT_EQ(inUnprivilegedChild([] {
                  FlagThread thread;
                  if (thread.Start(0) != DZErr_OK) return 1;
                  if (thread.Wait() != DZErr_OK) return 2;
                  return thread.ran ? 0 : 3;
              }),
              0);
}

TEST(ThreadPrivilege, AThreadThatCannotStartIsReportedAndNeverWaitedFor) {
    EXPECT_EQ(inUnprivilegedChild([] {
                  // No further processes or threads for this user.
                  rlimit none{0, 0};
                  if (setrlimit(RLIMIT_NPROC, &none) != 0) return 10;
                  FlagThread thread;
                  if (thread.Start(0) != DZErr_Thread_NotStarted) return 1;
                  if (thread.state() != Thread::Joined) return 2;
                  if (thread.Wait(Time::fromMs(1)) != DZErr_OK) return 3;
                  ThreadPool pool;
                  if (pool.init(2, 16384) != DZErr_Thread_NotStarted) return 4;
                  pool.shutdown();
                  return 0;
              }),
              0);
}
