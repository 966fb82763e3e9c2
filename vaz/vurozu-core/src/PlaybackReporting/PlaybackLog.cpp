/*
 * Builds the playback records and sends each as soon as it is complete. A builder gets a Message
 * of its type and level from record(), adds its tags through setIntegers and setTexts, and
 * finishes with send(); the start and resume builders also share setFailureTags. No state is kept
 * between calls, so a record holds just what its caller passes in plus a few fixed zeros.
 * logReport is the exception and sends nothing.
 */
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackLog.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"

#include <initializer_list>
#include <utility>

namespace duzuraz::DURAdiroz::Log {

namespace CT = CommonTags;

namespace {

// The one place that picks the trace area, so that a new builder cannot end up on another one by
// mistake.
Message record(LogLevel level, Message::Type type) { return Message(TRACE_MEDIACONTROL, level, type); }

// Integer keys are always written, text keys only when not empty; the tags keep their own order.
void setIntegers(Message& message, std::initializer_list<std::pair<const char*, int64_t>> tags) {
    // There is no filter here: a value that should be left out when it is unset, such as an `rtt2`
    // of -1, has to be tested by the builder and set on its own.
    for (const auto& [key, value] : tags) message.setIntegerTag(key, value);
}
// The pairs refer to the caller's strings without copying them, which is enough because the list
// is used up within the call. Empty values are passed on too; leaving them out is up to setTag.
void setTexts(Message& message, std::initializer_list<std::pair<const char*, const std::string&>> tags) {
    for (const auto& [key, value] : tags) message.setTag(key, value);
}

// Shared by the start and resume records, which the service reads the same way.
void setFailureTags(Message& message, const std::string& brokendlid, int zadoerr, int64_t httperr,
                    const std::string& nwerr, const std::string& errormsg) {
    // The level alone decides, so a caller may pass leftover error values with an info record
    // without them showing up. Warn and error records both get past this line.
    if (message.level == Info) return;
    message.setTag(CT::brokendlid, brokendlid);
    // For `zadoerr` the unset value is -1, so 0 is written. For `httperr` the limit is 400: a 404
    // is written, while a 200 or a 302 is not.
    if (zadoerr != -1) message.setIntegerTag(CT::zadoerr, zadoerr);
    if (httperr >= 400) message.setIntegerTag(CT::httperr, httperr);
    setTexts(message, {{CT::nwerr, nwerr}, {CT::errormsg, errormsg}});
}

}  // namespace

// The unnamed parameters hold the places of the buffer and bandwidth values, so arguments have to
// be counted with care: nearly all are int64_t, and the compiler does not notice two that are
// swapped.
void logStartPlay(LogLevel level, int64_t mid, int64_t soffms, int64_t moff, const std::string& vdlid,
                  const std::string& adlid, const std::string& brokendlid, int64_t vbitrate, int64_t abitrate,
                  int64_t, int64_t, int64_t, int64_t, int64_t zadoat, int64_t, int64_t, int64_t, int64_t,
                  int64_t playdelay, int64_t cdnid, const std::string& cdnname, int zadoerr, int64_t httperr,
                  const std::string& nwerr, const std::string& groupname, const std::string& nettype,
                  const std::string& errormsg, int64_t dravikcdns, int64_t dravikbldp, int64_t dravikplay,
                  int ipversion, bool fastplay) {
    Message message = record(level, Message::StartPlay);
    setIntegers(message, {{CT::mid, mid}, {CT::soffms, soffms}, {CT::moff, moff}, {CT::vbitrate, vbitrate},
                          {CT::abitrate, abitrate}, {CT::vbuflmsec, 0}, {CT::vbuflbytes, 0}, {CT::abuflmsec, 0},
                          {CT::abuflbytes, 0}, {CT::zadoat, zadoat}, {CT::initialbw, 0}, {CT::initialbt, 0},
                          {CT::actualbw, 0}, {CT::actualbt, 0}, {CT::playdelay, playdelay}, {CT::cdnid, cdnid},
                          {CT::dravikcdns, dravikcdns}, {CT::dravikbldp, dravikbldp}, {CT::dravikplay, dravikplay},
                          {CT::ipversion, ipversion}});
    // The network type goes under `networktype` here and in the resume and download records, but
    // under `nettype` in the end and network selection records. The two keys are not
    // interchangeable for a reader of the records.
    setTexts(message, {{CT::vdlid, vdlid}, {CT::adlid, adlid}, {CT::cdnname, cdnname}, {CT::groupname, groupname},
                       {CT::networktype, nettype}});
    setFailureTags(message, brokendlid, zadoerr, httperr, nwerr, errormsg);
    // Sent as text and at every level, so `fastplay` is present even when it is false.
    message.setTag(CT::fastplay, fastplay ? "true" : "false");
    message.send();
}

// Unlike the start record, this one carries the real buffer levels and bandwidth values. The
// unnamed parameter stands where `initialbw` would be, and that key is written as 0.
void logResumePlay(LogLevel level, int64_t mid, int64_t soffms, int64_t moff, const std::string& vdlid,
                   const std::string& adlid, const std::string& brokendlid, int64_t vbitrate, int64_t abitrate,
                   int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec, int64_t abuflbytes, int64_t,
                   int64_t initialbt, int64_t actualbw, int64_t actualbt, int64_t playdelay, int64_t cdnid,
                   const std::string& cdnname, const std::string& reason, int zadoerr, int64_t httperr,
                   const std::string& nwerr, const std::string& nettype, const std::string& errormsg) {
    Message message = record(level, Message::ResumePlay);
    setIntegers(message, {{CT::mid, mid}, {CT::soffms, soffms}, {CT::moff, moff}, {CT::vbitrate, vbitrate},
                          {CT::abitrate, abitrate}, {CT::vbuflmsec, vbuflmsec}, {CT::vbuflbytes, vbuflbytes},
                          {CT::abuflmsec, abuflmsec}, {CT::abuflbytes, abuflbytes}, {CT::initialbw, 0},
                          {CT::initialbt, initialbt}, {CT::actualbw, actualbw}, {CT::actualbt, actualbt},
                          {CT::playdelay, playdelay}, {CT::cdnid, cdnid}});
    setTexts(message, {{CT::vdlid, vdlid}, {CT::adlid, adlid}, {CT::cdnname, cdnname}, {CT::reason, reason},
                       {CT::networktype, nettype}});
    setFailureTags(message, brokendlid, zadoerr, httperr, nwerr, errormsg);
    message.send();
}

// Goes out at info level, so it has no failure keys; the cause of an interruption is not part of
// the record.
void logIntrplay(int64_t soffms, int64_t moff, int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec,
                 int64_t abuflbytes, const std::string& vdlid, int64_t cdnid) {
    Message message = record(Info, Message::IntrPlay);
    setIntegers(message, {{CT::soffms, soffms}, {CT::moff, moff}, {CT::vbuflmsec, vbuflmsec},
                          {CT::vbuflbytes, vbuflbytes}, {CT::abuflmsec, abuflmsec}, {CT::abuflbytes, abuflbytes},
                          {CT::cdnid, cdnid}});
    message.setTag(CT::vdlid, vdlid);
    message.send();
}

// `moff` is the new position and `moffold` the one before the move; the order of the arguments is
// the only thing that tells them apart.
void logReposition(int64_t moff, int64_t moffold, int64_t navt) {
    Message message = record(Info, Message::Repos);
    setIntegers(message, {{CT::moff, moff}, {CT::moffold, moffold}, {CT::navt, navt}});
    message.send();
}

void logEndplay(bool error, int64_t soffms, int64_t moff, int64_t totaltime, const std::string& cdndldist,
                const std::string& endreason, const std::string& nettype, const std::string& networkdist,
                const std::string& outputdist) {
    Message message = record(error ? Error : Info, Message::EndPlay);
    // Integer division drops the remainder: 65900 ms is written as 65.
    setIntegers(message, {{CT::soffms, soffms}, {CT::moff, moff}, {CT::totaltime, totaltime / 1000}});
    setTexts(message, {{CT::cdndldist, cdndldist}, {CT::endreason, endreason}, {CT::nettype, nettype},
                       {CT::networkdist, networkdist}, {CT::outputdist, outputdist}});
    message.send();
}

// Tells of a newly selected video stream, while logRenderStreamSwitch tells of a change in the
// stream being shown. Here `bw` goes out under the futureBandwidth key.
void logChgstrm(int64_t soffms, int64_t moff, const std::string& vdlid, const std::string& vdlidold, int64_t bw,
                int64_t vbitrate, int64_t vbitrateold, int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec,
                int64_t abuflbytes) {
    Message message = record(Info, Message::ChgStrm);
    setIntegers(message, {{CT::soffms, soffms}, {CT::moff, moff}, {CT::futureBandwidth, bw}, {CT::vbitrate, vbitrate},
                          {CT::vbitrateold, vbitrateold}, {CT::vbuflmsec, vbuflmsec}, {CT::vbuflbytes, vbuflbytes},
                          {CT::abuflmsec, abuflmsec}, {CT::abuflbytes, abuflbytes}});
    setTexts(message, {{CT::vdlid, vdlid}, {CT::vdlidold, vdlidold}});
    message.send();
}

void logCdnSelection(const std::string& cdninfo, int64_t pricdnid, int64_t oldcdnid, int64_t selcdnid,
                     int64_t selcdnrtt, int64_t selcdnbw, const std::string& cdnbwdata, const std::string& testreason,
                     int64_t fastselthreshold, const std::string& selreason) {
    Message message = record(Info, Message::CdnSel);
    setIntegers(message, {{CT::pricdnid, pricdnid}, {CT::oldcdnid, oldcdnid}, {CT::selcdnid, selcdnid},
                          {CT::selcdnrtt, selcdnrtt}, {CT::selcdnbw, selcdnbw}});
    // A threshold of 0 means there is none, so the key is left out instead of being written as 0
    // like the other integers.
    if (fastselthreshold > 0) message.setIntegerTag(CT::fastselthreshold, fastselthreshold);
    setTexts(message, {{CT::cdninfo, cdninfo}, {CT::cdnbwdata, cdnbwdata}, {CT::testreason, testreason},
                       {CT::selreason, selreason}});
    message.send();
}

void logReport(int64_t, const std::string&, const std::string&, const std::string&, int64_t, int64_t, int64_t,
               int64_t) {}

// Describes one download with up to two connections: the first set (`url1`, `ip1`, `rtt1`) belongs
// to the requested URL, the second to the URL that was finally fetched, if that was on another
// connection.
void logDlreq(bool error, const std::string& dltype, const std::string& dlid, const std::string& url1,
              const std::string& url2, int64_t cdnid, const std::string& ip1, const std::string& ip2, int64_t rtt1,
              int64_t rtt2, const std::string& range, int64_t tresp, int64_t brecv, int64_t trecv,
              const std::string& nettype, int64_t httperr, const std::string& nwerr) {
    Message message = record(error ? Error : Info, Message::DlReq);
    // A timed-text or muxed download matches no branch: its record has the `dltype` but no id.
    if (dltype == DLTypes::video)
        message.setTag(CT::vdlid, dlid);
    else if (dltype == DLTypes::audio)
        message.setTag(CT::adlid, dlid);
    else if (dltype == DLTypes::trickplay)
        message.setTag(CT::tpid, dlid);
    setIntegers(message, {{CT::cdnid, cdnid}, {CT::rtt1, rtt1}, {CT::tresp, tresp}, {CT::brecv, brecv},
                          {CT::trecv, trecv}});
    // An `rtt2` of -1 means that there was no second connection. The failure keys here depend on
    // their own values and not on `error`, which only sets the level.
    if (rtt2 != -1) message.setIntegerTag(CT::rtt2, rtt2);
    if (httperr >= 400) message.setIntegerTag(CT::httperr, httperr);
    setTexts(message, {{CT::dltype, dltype}, {CT::url1, url1}, {CT::url2, url2}, {CT::ip1, ip1}, {CT::ip2, ip2},
                       {CT::range, range}, {CT::networktype, nettype}, {CT::nwerr, nwerr}});
    message.send();
}

void logRenderStreamSwitch(int64_t soffms, int64_t moff, const std::string& vdlid, const std::string& vdlidold,
                           int64_t vbitrate, int64_t vbitrateold) {
    Message message = record(Info, Message::RenderStrmSwitch);
    setIntegers(message,
                {{CT::soffms, soffms}, {CT::moff, moff}, {CT::vbitrate, vbitrate}, {CT::vbitrateold, vbitrateold}});
    setTexts(message, {{CT::vdlid, vdlid}, {CT::vdlidold, vdlidold}});
    message.send();
}

// The states go out as the caller's text; the reporter passes "Playing" and "Paused".
void logPlaybackStateChanged(int64_t soffms, int64_t moff, const std::string& newstate, const std::string& oldstate) {
    Message message = record(Info, Message::StateChanged);
    setIntegers(message, {{CT::soffms, soffms}, {CT::moff, moff}});
    setTexts(message, {{CT::newstate, newstate}, {CT::oldstate, oldstate}});
    message.send();
}

void logNetworkSel(const std::string& nettype, const std::string& netspec, const std::string& mcc,
                   const std::string& mnc, const std::string& carrier) {
    Message message = record(Info, Message::NetworkSel);
    setTexts(message,
             {{CT::nettype, nettype}, {CT::netspec, netspec}, {CT::mcc, mcc}, {CT::mnc, mnc}, {CT::carrier, carrier}});
    message.send();
}

// Always an error record, since it exists only to tell of a problem.
void logContent(const std::string& dlid, const std::string& dltype, const std::string& reason) {
    Message message = record(Error, Message::Content);
    setTexts(message, {{CT::dlid, dlid}, {CT::dltype, dltype}, {CT::reason, reason}});
    message.send();
}

}  // namespace duzuraz::DURAdiroz::Log
