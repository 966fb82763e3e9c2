#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/Base/Noncopyable.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <pthread.h>

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::DURAdiroz {

// A named thread of the client. Subclasses supply Run(); a subclass whose Run() uses its own
// members waits for the thread in its own destructor, before those members go.
class Thread : private Noncopyable {
public:
    enum State { New = 0, Running = 1, Finished = 2, Joined = 3 };

    explicit Thread(const std::string& name);
    virtual ~Thread();

    // Starts the thread with a stack of 4 x `stackArgument` bytes (65,536 for 0, at least
    // 8,192). DZErr_OK, or DZErr_Thread_NotStarted when no thread could be created (the state is
    // then Joined).
    [[nodiscard]] virtual DZErrors Start(unsigned long stackArgument = 0);
    // Called on the thread when Run() ends with an exception.
    virtual void FatalError(const std::string& message);
    virtual void Run() = 0;

    // Waits for the thread to finish (0: no limit) and joins it.
    DZErrors Wait(Time limit = Time());
    unsigned char SetPriority(unsigned char priority);
    unsigned char GetPriority();
    void SetDeleteSelf(bool deleteSelf);
    void SignalRunning();
    void WaitRunning();

    static DZErrors Sleep(Time duration);
    static pthread_t CurrentThreadId();

    const std::string& name() const { return mName; }
    State state() const;
    // The stack size that Start() worked out (the platform may be given more, see Thread.cpp).
    unsigned long stackSize() const;

    // Client priorities 1..99 against the range of SCHED_RR.
    static int toPosixPriority(unsigned char priority);
    static unsigned char fromPosixPriority(int posixPriority);

private:
    struct Impl;
    static void* startRoutine(void* argument);

    std::string mName;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace duzuraz::DURAdiroz
