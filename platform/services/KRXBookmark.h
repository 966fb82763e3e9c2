#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

class KRXBookmarkKey;

// Where the user stopped in one piece of media, and whether it was played. The service hands out
// copies; a change counts once it is given back with updateBookmark.
class KRXBookmark final : public pf::Object {
public:
    explicit KRXBookmark(pf::Ref<KRXBookmarkKey> key);

    const pf::Ref<KRXBookmarkKey>& key() const { return _key; }
    double bookmarkTime() const { return _bookmarkTime; }  // seconds
    void setBookmarkTime(double seconds) { _bookmarkTime = seconds < 0 ? 0 : seconds; }
    pf::Date bookmarkTimestamp() const { return _bookmarkTimestamp; }
    void setBookmarkTimestamp(pf::Date date) { _bookmarkTimestamp = date; }
    bool hasBeenPlayed() const { return _hasBeenPlayed; }
    void setHasBeenPlayed(bool played) { _hasBeenPlayed = played; }

    pf::Ref<KRXBookmark> copy() const;

private:
    ~KRXBookmark() override;
    const pf::Ref<KRXBookmarkKey> _key;
    double _bookmarkTime = 0;
    pf::Date _bookmarkTimestamp;
    bool _hasBeenPlayed = false;
};
