#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/HTTPReadStream.h"

#include <cstdint>

namespace pf {
class Bundle;
class Error;
class HTTPMessage;
class RunLoop;
class URL;
}  // namespace pf

// The media core's null-safe calls on the platform's HTTP read streams. A missing stream gives
// 0, false or null, except its status, which is the error status (7), and a read, which is -1
// (as is a read into no buffer).
pf::Ref<pf::HTTPReadStream> LMPFReadStreamCreateForHTTPRequest(const pf::HTTPMessage* request);
int LMPFReadStreamGetStatus(const pf::HTTPReadStream* stream);
pf::Ref<pf::Error> LMPFReadStreamCopyError(const pf::HTTPReadStream* stream);
bool LMPFReadStreamOpen(pf::HTTPReadStream* stream);
void LMPFReadStreamClose(pf::HTTPReadStream* stream);
bool LMPFReadStreamHasBytesAvailable(const pf::HTTPReadStream* stream);
int64_t LMPFReadStreamRead(pf::HTTPReadStream* stream, uint8_t* buffer, int64_t length);
// Events in `eventMask` go to `client` on the run loop the stream is scheduled on; false without
// a stream.
bool LMPFReadStreamSetClient(pf::HTTPReadStream* stream, uint32_t eventMask, pf::HTTPReadStream::Client client);
void LMPFReadStreamScheduleWithRunLoop(pf::HTTPReadStream* stream, const pf::Ref<pf::RunLoop>& runLoop);
void LMPFReadStreamUnscheduleFromRunLoop(pf::HTTPReadStream* stream, const pf::RunLoop* runLoop);
// The response-header property: a response message without body, null until it has arrived.
pf::Ref<pf::HTTPMessage> LMPFReadStreamCopyResponseHeader(const pf::HTTPReadStream* stream);
// Where the body came from after redirects; a null URL without a stream.
pf::URL LMPFReadStreamCopyFinalURL(const pf::HTTPReadStream* stream);
// The stream's properties (kPFReadStreamProperty…): null, or false, without a stream or key.
pf::Value LMPFReadStreamCopyProperty(const pf::HTTPReadStream* stream, const pf::Value& key);
bool LMPFReadStreamSetProperty(pf::HTTPReadStream* stream, const pf::Value& key, const pf::Value& value);

// Bundles: one made for a folder's file URL, and the file URL of one of its resources (`type`
// and `subdirectory` may be null); null without a bundle or a name, or when nothing is there.
pf::Ref<pf::Bundle> LMPFBundleCreate(const pf::URL& url);
pf::URL LMPFBundleCopyResourceURL(const pf::Bundle* bundle, const pf::Value& name, const pf::Value& type,
                                  const pf::Value& subdirectory);
