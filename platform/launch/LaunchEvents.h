#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>

namespace pf {

class DispatchQueue;
class FileDescriptorSource;
class RunLoop;

// The key of an event's name (the notification that caused it) and of the stream it belongs to.
inline constexpr const char* kLaunchEventNameKey = "Name";
inline constexpr const char* kLaunchEventStreamKey = "Stream";
// The environment variable naming the descriptor the launcher writes a program's events to.
inline constexpr const char* kLaunchEventsFDVariable = "VIMMERA_LAUNCH_EVENTS_FD";

// The events a launcher hands a program it started on demand: one JSON dictionary per line on a
// pipe, read on the run loop current when the handler is set, each handed to the handler on its
// queue. A line that is not a dictionary, or longer than kMaxLineLength, is dropped with one log
// line. Without a launcher (no descriptor in the environment) no event comes.
class LaunchEvents final : public Object {
public:
    using Handler = std::function<void(const Value& event)>;
    static constexpr size_t kMaxLineLength = 4096;

    // The program's events of `stream`, from the launcher's descriptor.
    static void setEventHandler(const std::string& stream, Ref<DispatchQueue> queue, Handler handler);

    // The events of `stream` read from `fd`, which the reader closes when it goes.
    LaunchEvents(int fd, std::string stream, Ref<DispatchQueue> queue, Handler handler);

    // One line's event, or null when the line is not a dictionary.
    static Value eventFromLine(std::string_view line);
    // A line holding `event`, newline included; "" when it has no JSON form or is too long.
    static std::string lineForEvent(const Value& event);

private:
    ~LaunchEvents() override;
    void readAvailable();
    void takeLine(std::string_view line);
    void close();

    int _fd;
    const std::string _stream;
    const Ref<DispatchQueue> _queue;
    const Handler _handler;
    Ref<FileDescriptorSource> _source;
    Ref<RunLoop> _loop;
    std::string _pending;
    bool _discarding = false;  // inside a line already found too long
};

}  // namespace pf
