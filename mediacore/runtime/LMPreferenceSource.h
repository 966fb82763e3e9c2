#pragma once

// Where the runtime reads the few media-core preferences it needs before the preferences store
// is running. The store installs itself as the source when it starts; until then every key
// answers its default.
class LMPreferenceSource {
public:
    virtual ~LMPreferenceSource() = default;
    virtual bool boolValue(const char* key, bool defaultValue);
};

// Installs a source (null restores the default one); the caller keeps it alive.
void LMSetPreferenceSource(LMPreferenceSource* source);
LMPreferenceSource& LMCurrentPreferenceSource();
