/*
 * Moves the calling thread into a fresh network namespace and back, and runs the `ip` tool inside
 * it. enter() keeps a descriptor of the old namespace in _previous, which the destructor uses to
 * return; -1 there means there is nothing to undo. ip() forks from the calling thread, so its
 * child works in the same namespace.
 */
#include "tests/support/net/NetworkNamespaceScope.h"

#include "tests/support/ChildProcesses.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vtest {

bool NetworkNamespaceScope::enter(std::string* reason) {
    if (findProgram("ip").empty()) {
        *reason = "no ip program (iproute2)";
        return false;
    }
    _previous = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (_previous < 0) {
        *reason = std::string("cannot open this thread's network namespace: ") + std::strerror(errno);
        return false;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        *reason = std::string("the kernel refused a network namespace: ") + std::strerror(errno);
        close(_previous);
        _previous = -1;
        return false;
    }
    // A new namespace starts with its loopback down. If this fails, _previous stays set, so the
    // destructor still takes the thread back.
    if (!ip({"link", "set", "lo", "up"}, reason)) return false;
    return true;
}

NetworkNamespaceScope::~NetworkNamespaceScope() {
    if (_previous < 0) return;
    (void)setns(_previous, CLONE_NEWNET);  // the namespace and its interfaces go with the last user
    close(_previous);
}

bool NetworkNamespaceScope::ip(const std::vector<std::string>& arguments, std::string* output) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    std::string program = findProgram("ip");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // Without this the parent would hold a write end itself, and the read loop would never see the
    // end of the output.
    close(pipeFds[1]);
    std::string text;
    char buffer[512];
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = "ip: " + text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vtest
