/*
 * Starts programs when a named notification is posted and hands them the event as a line on a
 * pipe. Entries read from a folder of property lists say which notification starts which program.
 * A post first clears ended instances, starts the program if none runs under its label, then
 * writes to the pipe, so one instance serves later posts until it ends. A repeating timer clears
 * ended instances between posts.
 */
#include "platform/launch/LaunchOnDemand.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Timer.h"
#include "platform/launch/LaunchEvents.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace pf {

namespace {

// The descriptor a started program reads its events from.
constexpr int kChildEventsFD = 3;
// How often ended instances are looked for between posts.
constexpr double kReapInterval = 1.0;

// LaunchEvents nests stream, event name, then a dictionary: {"s": {"up": {"Notification": "n"}}}
// gives the event s, up, n. An event without a notification is passed over alone; an entry left
// with no events is refused.
bool readEntry(const Value& plist, LaunchOnDemand::Entry& entry) {
    entry.label = plist["Label"].stringValue();
    entry.program = plist["Program"].stringValue();
    if (entry.label.empty() || entry.program.empty() || !plist["LaunchEvents"].isDictionary()) return false;
    for (const auto& [stream, events] : plist["LaunchEvents"].dictionaryValue()) {
        for (const auto& [name, description] : events.dictionaryValue()) {
            const std::string& notification = description["Notification"].stringValue();
            if (!notification.empty()) entry.events.push_back({stream, name, notification});
        }
    }
    return !entry.events.empty();
}

// Who may ask for a start: this process's user and the box's user of the shell.
std::vector<uid_t> acceptedSenders() {
    std::vector<uid_t> uids{geteuid()};
    if (passwd* mobile = getpwnam("mobile"); mobile && mobile->pw_uid != geteuid())
        uids.push_back(mobile->pw_uid);
    return uids;
}

}  // namespace

std::vector<LaunchOnDemand::Entry> LaunchOnDemand::readEntries(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* directory = opendir(folder.c_str());
    if (!directory) return entries;
    std::vector<std::string> files;
    while (dirent* item = readdir(directory)) {
        std::string file = item->d_name;
        if (file.size() > 6 && file.compare(file.size() - 6, 6, ".plist") == 0) files.push_back(file);
    }
    closedir(directory);
    // readdir promises no order; sorting keeps the entries' order the same from run to run.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        Entry entry;
        if (readEntry(propertyListWithContentsOfFile(folder + "/" + file), entry))
            entries.push_back(std::move(entry));
        else
            syslog(LOG_WARNING, "Skipped the launch entry %s", file.c_str());
    }
    return entries;
}

Ref<LaunchOnDemand> LaunchOnDemand::create(std::vector<Entry> entries, ProgramResolver resolver,
                                           Ref<Error>* error) {
    auto notifications = SystemNotifications::create(error, kRunLoopDefaultMode, acceptedSenders());
    if (!notifications) return nullptr;
    return make<LaunchOnDemand>(std::move(entries), std::move(resolver), std::move(notifications));
}

LaunchOnDemand::LaunchOnDemand(std::vector<Entry> entries, ProgramResolver resolver,
                               Ref<SystemNotifications> notifications)
    : _entries(std::move(entries)), _resolver(std::move(resolver)), _notifications(std::move(notifications)) {
    Weak<LaunchOnDemand> weakThis(this);
    for (const Entry& entry : _entries) {
        for (const Event& event : entry.events) {
            // The block refers to elements of _entries, so that vector must not change after this.
            // The references are used only once the weak pointer has shown the owner to be alive.
            _notifications->addObserverForName(event.notification, [weakThis, &entry, &event](const std::string&) {
                if (auto self = weakThis.strongRef()) self->posted(entry, event);
            });
        }
    }
    _reaper = Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kReapInterval, true, [weakThis](Timer*) {
        if (auto self = weakThis.strongRef()) self->reap();
    });
}

// Running programs are not stopped. Closing the write end gives them end of file, which
// LaunchEvents takes as the launcher being gone.
LaunchOnDemand::~LaunchOnDemand() {
    _reaper->invalidate();
    for (auto& [label, instance] : _instances)
        if (instance.pipe >= 0) close(instance.pipe);
}

size_t LaunchOnDemand::launchCount(const std::string& label) const {
    auto found = _instances.find(label);
    return found == _instances.end() ? 0 : found->second.launches;
}

bool LaunchOnDemand::isRunning(const std::string& label) {
    // An instance that ended since the last timer pass would otherwise still count as running.
    reap();
    auto found = _instances.find(label);
    return found != _instances.end() && found->second.pid > 0;
}

void LaunchOnDemand::reap() {
    for (auto& [label, instance] : _instances) {
        if (instance.pid <= 0) continue;
        int status = 0;
        pid_t ended = waitpid(instance.pid, &status, WNOHANG);
        // Zero means still running; any other answer, an error included, counts as ended. The pid
        // is then cleared, because the system may give it to another process.
        if (ended == 0) continue;
        instance.pid = -1;
        if (instance.pipe >= 0) close(instance.pipe);
        instance.pipe = -1;
    }
}

void LaunchOnDemand::posted(const Entry& entry, const Event& event) {
    Ref<LaunchOnDemand> protectedThis(this);
    // Without this, a post soon after an exit would go to the ended instance's pipe and start
    // nothing.
    reap();
    Instance& instance = _instances[entry.label];
    // If the start fails this event is lost, and the next post tries again.
    if (instance.pid <= 0 && !start(entry, instance)) return;
    std::string line = LaunchEvents::lineForEvent(Value::dictionary(
        {{kLaunchEventNameKey, event.name}, {kLaunchEventStreamKey, event.stream}}));
    // Events are short and the pipe holds many; a full pipe means the instance reads nothing.
    if (write(instance.pipe, line.data(), line.size()) != ssize_t(line.size()))
        syslog(LOG_WARNING, "Could not hand %s its event [%m]", entry.label.c_str());
}

// Touches the instance only on success, so after a failure it still counts as not running.
bool LaunchOnDemand::start(const Entry& entry, Instance& instance) {
    int fds[2];
    // Close-on-exec keeps the write end out of the programs started here; a copy held by one of
    // them would keep another from seeing end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        syslog(LOG_ERR, "Could not start %s [%m]", entry.label.c_str());
        return false;
    }
    std::string program = _resolver ? _resolver(entry.program) : entry.program;
    std::string root = boxRoot();
    std::string variable = std::string(kLaunchEventsFDVariable) + "=" + std::to_string(kChildEventsFD);
    std::vector<std::string> environment{variable};
    for (char** item = environ; *item; ++item)
        if (std::strncmp(*item, kLaunchEventsFDVariable, std::strlen(kLaunchEventsFDVariable)) != 0)
            environment.emplace_back(*item);
    std::vector<char*> envp;
    // These point into the strings, so the vector must be complete first: growing it could move
    // them.
    for (auto& item : environment) envp.push_back(item.data());
    envp.push_back(nullptr);
    std::string rootOption = "--root";
    std::vector<char*> argv{program.data(), rootOption.data(), root.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], kChildEventsFD);
    pid_t pid = -1;
    // posix_spawn returns the error number and need not set errno, hence strerror below and not
    // %m.
    int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent only writes; a read end kept here would leave the pipe with a reader after the
    // child is gone.
    close(fds[0]);
    if (result != 0) {
        close(fds[1]);
        syslog(LOG_ERR, "Could not start %s [%s]", entry.label.c_str(), std::strerror(result));
        return false;
    }
    // A child that stops reading must not hold the launcher up: a full pipe loses that event.
    int flags = fcntl(fds[1], F_GETFL);
    if (flags >= 0) (void)fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);  // else writes may block, no more
    instance.pid = pid;
    instance.pipe = fds[1];
    ++instance.launches;
    return true;
}

}  // namespace pf
