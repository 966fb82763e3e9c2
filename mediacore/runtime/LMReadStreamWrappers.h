#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/HTTPReadStream.h"

#include <cstdint>

namespace pf {
class Error;
class HTTPMessage;
class RunLoop;
class URL;
}  // namespace pf

// The media core's null-safe calls on the platform's HTTP read streams. A missing stream gives
// 0, false or null, except its status, which is the error status (7), and a read, which is -1
// (as is a read into no buffer).
pf::Ref<pf::HTTPReadStream> LMCFReadStreamCreateForHTTPRequest(const pf::HTTPMessage* request);
int LMCFReadStreamGetStatus(const pf::HTTPReadStream* stream);
pf::Ref<pf::Error> LMCFReadStreamCopyError(const pf::HTTPReadStream* stream);
bool LMCFReadStreamOpen(pf::HTTPReadStream* stream);
void LMCFReadStreamClose(pf::HTTPReadStream* stream);
bool LMCFReadStreamHasBytesAvailable(const pf::HTTPReadStream* stream);
int64_t LMCFReadStreamRead(pf::HTTPReadStream* stream, uint8_t* buffer, int64_t length);
// Events in `eventMask` go to `client` on the run loop the stream is scheduled on; false without
// a stream.
bool LMCFReadStreamSetClient(pf::HTTPReadStream* stream, uint32_t eventMask, pf::HTTPReadStream::Client client);
void LMCFReadStreamScheduleWithRunLoop(pf::HTTPReadStream* stream, const pf::Ref<pf::RunLoop>& runLoop);
void LMCFReadStreamUnscheduleFromRunLoop(pf::HTTPReadStream* stream, const pf::RunLoop* runLoop);
// The response-header property: a response message without body, null until it has arrived.
pf::Ref<pf::HTTPMessage> LMCFReadStreamCopyResponseHeader(const pf::HTTPReadStream* stream);
// Where the body came from after redirects; a null URL without a stream.
pf::URL LMCFReadStreamCopyFinalURL(const pf::HTTPReadStream* stream);
