#pragma once

// The store client. Only its singleton is asked for here; the client registers itself through
// MusicStoreServices when it starts.
class MusicStore {
public:
    virtual ~MusicStore() = default;
    // The client, or null before it exists.
    static MusicStore* sharedStore();
};
