#pragma once

namespace pf {

// Keeps the box from sleeping while idle: a power assertion of the no-idle-sleep kind. The box
// has no power manager to ask yet, so the built-in inhibitor holds nothing; the one that talks
// to the system's login manager is installed over it.
class IdleSleepInhibitor {
public:
    virtual ~IdleSleepInhibitor() = default;
    // True when the box now stays awake (the built-in one claims it does).
    virtual bool take();
    // Nothing when nothing is held.
    virtual void release();

    // Installs an inhibitor (null restores the built-in one); the caller keeps it alive.
    static void setShared(IdleSleepInhibitor* inhibitor);
    static IdleSleepInhibitor& shared();
};

}  // namespace pf
