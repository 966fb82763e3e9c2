#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/RWQueue.h"
#include "vaz/vurozu-core/src/XML/DfxpParser.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::ase {
class ManifestStream;
}

namespace duzuraz::mediacontrol {

class MovieDetails;

// One notification of the media control on its way to the listeners: made where it is caused,
// queued, and delivered on the engine's event thread by calling one listener operation on every
// listener. Shared: the queue and the delivering thread each hold it.
class ListenerEvent {
public:
    virtual ~ListenerEvent() = default;
    virtual void deliver(IMediaControl::Listener& listener) const = 0;
};

// The engine's queue of events: any thread posts, only the event thread takes.
using ListenerEventQueue = SRMWQueue<std::shared_ptr<ListenerEvent>>;

class StateChangedEvent : public ListenerEvent {
public:
    explicit StateChangedEvent(IMediaControl::State state) : state_(state) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.stateChanged(state_); }

private:
    IMediaControl::State state_;
};

// The open has finished; carries the session's details of the title (may be null), kept alive
// until the event goes.
class OpenCompleteEvent : public ListenerEvent {
public:
    explicit OpenCompleteEvent(std::shared_ptr<MovieDetails> details) : details_(std::move(details)) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.openComplete(details_.get()); }

private:
    std::shared_ptr<MovieDetails> details_;
};

class StreamSelectedEvent : public ListenerEvent {
public:
    StreamSelectedEvent(IMediaControl::StreamType type, uint32_t bitsPerSecond, uint32_t startMs, uint32_t rebuffer,
                        bool isHighDefinition, uint32_t frameWidth, uint32_t frameHeight, uint32_t aspectX,
                        uint32_t aspectY);
    // The switch to `stream` of the manifest: its nominal rate in bits a second (kilobits times
    // 1024), high definition from a width of 720 or more, and its picture values.
    static std::shared_ptr<StreamSelectedEvent> forStream(IMediaControl::StreamType type,
                                                          const ase::ManifestStream& stream, uint32_t startMs,
                                                          uint32_t rebuffer);
    void deliver(IMediaControl::Listener& listener) const override;
    const IMediaControl::StreamInfo& info() const { return info_; }

private:
    IMediaControl::StreamInfo info_;
    uint32_t startMs_;
    uint32_t rebuffer_;
};

class EndOfStreamEvent : public ListenerEvent {
public:
    void deliver(IMediaControl::Listener& listener) const override { listener.endOfStream(); }
};

class UnderflowEvent : public ListenerEvent {
public:
    void deliver(IMediaControl::Listener& listener) const override { listener.underflow(); }
};

class BufferingEvent : public ListenerEvent {
public:
    explicit BufferingEvent(uint32_t percentage) : percentage_(percentage) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.buffering(percentage_); }

private:
    uint32_t percentage_;
};

class BufferingCompleteEvent : public ListenerEvent {
public:
    void deliver(IMediaControl::Listener& listener) const override { listener.bufferingComplete(); }
};

class UpdatePtsEvent : public ListenerEvent {
public:
    explicit UpdatePtsEvent(uint32_t positionMs) : positionMs_(positionMs) {}
    void deliver(IMediaControl::Listener& listener) const override {
        listener.updatePts(Ticks(true, positionMs_, Ticks::kUnitMilliseconds));
    }

private:
    uint32_t positionMs_;
};

class AudioTrackChangedEvent : public ListenerEvent {
public:
    explicit AudioTrackChangedEvent(uint32_t trackIndex) : trackIndex_(trackIndex) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.audioTrackChanged(trackIndex_); }

private:
    uint32_t trackIndex_;
};

class SubtitleTrackChangedEvent : public ListenerEvent {
public:
    explicit SubtitleTrackChangedEvent(int32_t trackIndex) : trackIndex_(trackIndex) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.subtitleTrackChanged(trackIndex_); }

private:
    int32_t trackIndex_;
};

// The two subtitle events are never queued: the thread that shows the subtitle delivers them at
// once. They keep a copy of what they deliver, since another thread's delivery in progress
// delivers them after it, when the subtitle's own call may have returned.
class ShowSubtitleEvent : public ListenerEvent {
public:
    explicit ShowSubtitleEvent(const xml::DfxpParser::Subtitle& subtitle) : id_(subtitle.id), text_(subtitle.text) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.showSubtitle(id_, 0, text_); }

private:
    uint32_t id_;
    std::string text_;
};

class RemoveSubtitleEvent : public ListenerEvent {
public:
    explicit RemoveSubtitleEvent(const xml::DfxpParser::Subtitle& subtitle) : id_(subtitle.id) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.removeSubtitle(id_); }

private:
    uint32_t id_;
};

class SubtitleDidFailLoadEvent : public ListenerEvent {
public:
    SubtitleDidFailLoadEvent(DZErrors error, int32_t trackIndex) : error_(error), trackIndex_(trackIndex) {}
    void deliver(IMediaControl::Listener& listener) const override {
        listener.subtitlesDidFailWithError(trackIndex_, error_);
    }

private:
    DZErrors error_;
    int32_t trackIndex_;
};

// An error of the playback. Only media-control errors and DZErr_Aborted are errors a listener is
// told of; the others are mapped to one of those before they get here.
class ErrorEvent : public ListenerEvent {
public:
    // Null for a code the listeners are not told of.
    static std::shared_ptr<ErrorEvent> create(DZErrors error);
    static bool isMediaControlError(DZErrors error);
    void deliver(IMediaControl::Listener& listener) const override { listener.error(error_); }
    DZErrors code() const { return error_; }

private:
    explicit ErrorEvent(DZErrors error) : error_(error) {}
    DZErrors error_;
};

class WarningEvent : public ListenerEvent {
public:
    explicit WarningEvent(DZErrors warning) : warning_(warning) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.warning(warning_); }

private:
    DZErrors warning_;
};

class ExceptionEvent : public ListenerEvent {
public:
    explicit ExceptionEvent(std::string text) : text_(std::move(text)) {}
    void deliver(IMediaControl::Listener& listener) const override { listener.exception(text_); }

private:
    std::string text_;
};

}  // namespace duzuraz::mediacontrol
