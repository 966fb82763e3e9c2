#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pf {

class Error;
class SystemNotifications;
class Timer;

// Starts programs when the notifications their launch entries name are posted. An entry is a
// property list: "Label", "Program", and "LaunchEvents" {stream: {event name: {"Notification":
// name}}}. A post starts the entry's program with "--root" of the box and hands it the event on
// its launch-event pipe, or hands the event to the instance already running: one instance per
// label at a time. Ended instances are reaped. Posts are taken from this process's user and from
// the box's user "mobile" only. The process ignores SIGPIPE: an instance may end between a
// post and the write of its event.
class LaunchOnDemand final : public Object {
public:
    struct Event {
        std::string stream;
        std::string name;
        std::string notification;
    };
    struct Entry {
        std::string label;
        std::string program;
        std::vector<Event> events;
    };
    // The program file for an entry's "Program".
    using ProgramResolver = std::function<std::string(const std::string& program)>;

    // The entries of every ".plist" in `folder`; a file that is no valid entry is skipped.
    static std::vector<Entry> readEntries(const std::string& folder);

    // Null (with the reason) when the notifications cannot be observed.
    static Ref<LaunchOnDemand> create(std::vector<Entry> entries, ProgramResolver resolver,
                                      Ref<Error>* error = nullptr);

    // How many instances have been started, by label.
    size_t launchCount(const std::string& label) const;
    // Whether the label's instance runs (after reaping any that ended).
    bool isRunning(const std::string& label);

    LaunchOnDemand(std::vector<Entry> entries, ProgramResolver resolver, Ref<SystemNotifications> notifications);

private:
    ~LaunchOnDemand() override;
    struct Instance {
        pid_t pid = -1;
        int pipe = -1;
        size_t launches = 0;
    };
    void posted(const Entry& entry, const Event& event);
    bool start(const Entry& entry, Instance& instance);
    void reap();

    const std::vector<Entry> _entries;
    const ProgramResolver _resolver;
    Ref<SystemNotifications> _notifications;
    Ref<Timer> _reaper;
    std::map<std::string, Instance> _instances;
};

}  // namespace pf
