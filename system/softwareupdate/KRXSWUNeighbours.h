#pragma once

#include <atomic>
#include <string>

// What the update engine asks of its neighbours: the director that owns it, the check scheduler
// and the stage monitor. Each installs itself with setShared() when it is made; until then the
// engine goes on without it (checks are never held off, nothing is scheduled or noted) and the
// shell's start-up step that starts the director is logged and skipped.

template <typename Interface>
class KRXSWUSharedSlot {
public:
    // Not owned: the neighbours live until exit.
    static Interface* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(Interface* neighbour) { slot().store(neighbour, std::memory_order_release); }

private:
    static std::atomic<Interface*>& slot() {
        static std::atomic<Interface*> slot{nullptr};
        return slot;
    }
};

class KRXSWUpdateDirectorInterface : public KRXSWUSharedSlot<KRXSWUpdateDirectorInterface> {
public:
    virtual ~KRXSWUpdateDirectorInterface() = default;
    virtual bool areUpdateChecksHeldOff() = 0;
    // At start-up: makes the shared instance.
    virtual void start() = 0;
};

class KRXSWUCheckerInterface : public KRXSWUSharedSlot<KRXSWUCheckerInterface> {
public:
    virtual ~KRXSWUCheckerInterface() = default;
    virtual void schedulePostponedRecheck() = 0;
    // Once the clock is known to be right: the first check, the periodic checks and the report
    // of the configuration, each as a background task.
    virtual void scheduleInitialCheck() {}
    virtual void scheduleNormalPeriodicCheck() {}
    virtual void emitConfiguration() {}
    // The box is about to sleep: with automatic updates on, the check timer after the sleep delay.
    virtual void scheduleOnSleepCheck() {}
};

class KRXSWUDiagnosticMonitorInterface : public KRXSWUSharedSlot<KRXSWUDiagnosticMonitorInterface> {
public:
    virtual ~KRXSWUDiagnosticMonitorInterface() = default;
    virtual void noteStage(const std::string& stage) = 0;
    virtual void prepareForUpdateToOSBuild(const std::string& build, bool forRestore, bool triggeredManually) = 0;
    // The file the last restore of the box left; empty when none is known.
    virtual std::string lastRestoreFilePath() { return {}; }
};
