#pragma once

#include "platform/base/Value.h"

#include <string>

// The preference store an application's storage writes through when that store already owns the
// file the storage lives in (a merchant's preferences), so that the file has one writer. The store
// keeps each storage's values under its identifier beside its own keys, and serialises the writes
// with its own under one lock. Implemented by the shell; called from the storage's queue.
class LKAppDataStore {
public:
    virtual ~LKAppDataStore() = default;
    // The values last saved under `identifier`: a dictionary, or null when there are none.
    virtual pf::Value appDataNamed(const std::string& identifier) = 0;
    // Replaces the values saved under `identifier`, keeping every other key of the file.
    [[nodiscard]] virtual bool setAppDataNamed(const pf::Value::Dictionary& values, const std::string& identifier) = 0;
};
