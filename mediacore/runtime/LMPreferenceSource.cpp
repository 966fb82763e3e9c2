#include "mediacore/runtime/LMPreferenceSource.h"

#include <atomic>

namespace {
std::atomic<LMPreferenceSource*> installed{nullptr};

LMPreferenceSource& defaults() {
    static LMPreferenceSource* source = new LMPreferenceSource();
    return *source;
}
}  // namespace

bool LMPreferenceSource::boolValue(const char*, bool defaultValue) { return defaultValue; }

void LMSetPreferenceSource(LMPreferenceSource* source) { installed.store(source); }

LMPreferenceSource& LMCurrentPreferenceSource() {
    LMPreferenceSource* source = installed.load();
    return source ? *source : defaults();
}
