/*
 * Forwards calls on HTTP read streams, and on bundles, to the platform classes after checking the
 * pointers and the dynamically typed arguments, so callers need no null checks of their own. The
 * functions keep no state: a result comes from the stream or bundle passed in, or is a fixed
 * fallback. Property keys and resource names arrive as pf::Value and are used only when they hold
 * a string.
 */
#include "mediacore/runtime/LMReadStreamWrappers.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

pf::Ref<pf::HTTPReadStream> LMPFReadStreamCreateForHTTPRequest(const pf::HTTPMessage* request) {
    return request ? pf::HTTPReadStream::createForRequest(*request) : nullptr;
}

int LMPFReadStreamGetStatus(const pf::HTTPReadStream* stream) {
    // The fallback goes through the same cast as a real status, so both use the platform enum's
    // numbering.
    return static_cast<int>(stream ? stream->status() : pf::ReadStreamStatus::Error);
}

pf::Ref<pf::Error> LMPFReadStreamCopyError(const pf::HTTPReadStream* stream) {
    return stream ? stream->error() : nullptr;
}

bool LMPFReadStreamOpen(pf::HTTPReadStream* stream) { return stream && stream->open(); }

void LMPFReadStreamClose(pf::HTTPReadStream* stream) {
    if (stream) stream->close();
}

bool LMPFReadStreamHasBytesAvailable(const pf::HTTPReadStream* stream) {
    return stream && stream->hasBytesAvailable();
}

int64_t LMPFReadStreamRead(pf::HTTPReadStream* stream, uint8_t* buffer, int64_t length) {
    if (!stream || !buffer) return -1;
    // A zero or negative length ends here, because -1 cast to size_t would become the largest
    // possible count. The stream check comes first, so a missing stream gives -1 even for length
    // 0.
    if (length <= 0) return 0;
    return stream->read(buffer, static_cast<size_t>(length));
}

bool LMPFReadStreamSetClient(pf::HTTPReadStream* stream, uint32_t eventMask, pf::HTTPReadStream::Client client) {
    if (!stream) return false;
    stream->setClient(eventMask, std::move(client));
    // True says only that there was a stream to hand the client to.
    return true;
}

void LMPFReadStreamScheduleWithRunLoop(pf::HTTPReadStream* stream, const pf::Ref<pf::RunLoop>& runLoop) {
    if (stream && runLoop) stream->scheduleInRunLoop(runLoop);
}

void LMPFReadStreamUnscheduleFromRunLoop(pf::HTTPReadStream* stream, const pf::RunLoop* runLoop) {
    if (stream && runLoop) stream->unscheduleFromRunLoop(runLoop);
}

pf::Ref<pf::HTTPMessage> LMPFReadStreamCopyResponseHeader(const pf::HTTPReadStream* stream) {
    return stream ? stream->responseHeader() : nullptr;
}

pf::URL LMPFReadStreamCopyFinalURL(const pf::HTTPReadStream* stream) {
    return stream ? stream->finalURL() : pf::URL();
}

pf::Value LMPFReadStreamCopyProperty(const pf::HTTPReadStream* stream, const pf::Value& key) {
    if (!stream || !key.isString()) return {};
    return stream->copyProperty(key.stringValue());
}

bool LMPFReadStreamSetProperty(pf::HTTPReadStream* stream, const pf::Value& key, const pf::Value& value) {
    // A null value is refused, so this call cannot be used to clear a property.
    if (!stream || !key.isString() || value.isNull()) return false;
    return stream->setProperty(key.stringValue(), value);
}

pf::Ref<pf::Bundle> LMPFBundleCreate(const pf::URL& url) {
    // Only the path is handed on below, so a URL of another scheme is turned away first; its path
    // would otherwise be taken for a local folder.
    if (!url || !url.isFileURL()) return nullptr;
    return pf::Bundle::bundleWithPath(url.path());
}

pf::URL LMPFBundleCopyResourceURL(const pf::Bundle* bundle, const pf::Value& name, const pf::Value& type,
                                  const pf::Value& subdirectory) {
    if (!bundle || !name.isString()) return {};
    // A type or subdirectory that is not a string, null included, is passed as an empty string. An
    // empty path in return means no resource and becomes a null URL.
    std::string path = bundle->pathForResourceOfTypeInDirectory(
        name.stringValue(), type.isString() ? type.stringValue() : std::string(),
        subdirectory.isString() ? subdirectory.stringValue() : std::string());
    return path.empty() ? pf::URL() : pf::URL::fileURLWithPath(path);
}
