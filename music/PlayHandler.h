#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class KRXDataQuery;

// Plays one music object at once (the Play button on a search result or shelf item): a song
// straight away, an artist, album or playlist once its library has answered for its songs.
//
//   not started --play--> started (a song: playing; a collection: query in flight)
//   started --query completes--> playing (or nothing, without songs)
//   started --cancelPlayIfNotStarted--> not started (the query cancelled)
//
// The caller keeps the handler while its query runs; letting it go cancels the query. Main thread.
class PlayHandler final : public pf::Object {
public:
    // Null without an object (a data item or collection).
    static pf::Ref<PlayHandler> initWithObject(const pf::Value& object);
    explicit PlayHandler(pf::Value object);

    // True once playback was started by this handler, also when it had been already; false when
    // nothing could be asked for.
    bool play();
    void cancelPlayIfNotStarted();

    bool playbackStarted() const { return _playbackStarted; }
    KRXDataQuery* query() const { return _query.get(); }

private:
    ~PlayHandler() override;
    void _queryComplete(KRXDataQuery& query);

    pf::Value _mediaObject;
    pf::Ref<KRXDataQuery> _query;
    bool _playbackStarted = false;
};
