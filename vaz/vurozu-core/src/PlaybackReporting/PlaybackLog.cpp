#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackLog.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"

namespace duzuraz::DURAdiroz::Log {

namespace CT = CommonTags;

namespace {

Message record(LogLevel level, Message::Type type) { return Message(TRACE_MEDIACONTROL, level, type); }

// Shared by the start and resume records, which the service reads the same way.
void setFailureTags(Message& message, const std::string& brokendlid, int zadoerr, int64_t httperr,
                    const std::string& nwerr, const std::string& errormsg) {
    if (message.level == Info) return;
    message.setTag(CT::brokendlid, brokendlid);
    if (zadoerr != -1) message.setIntegerTag(CT::zadoerr, zadoerr);
    if (httperr >= 400) message.setIntegerTag(CT::httperr, httperr);
    message.setTag(CT::nwerr, nwerr);
    message.setTag(CT::errormsg, errormsg);
}

}  // namespace

void logStartPlay(LogLevel level, int64_t mid, int64_t soffms, int64_t moff, const std::string& vdlid,
                  const std::string& adlid, const std::string& brokendlid, int64_t vbitrate, int64_t abitrate,
                  int64_t, int64_t, int64_t, int64_t, int64_t zadoat, int64_t, int64_t, int64_t, int64_t,
                  int64_t playdelay, int64_t cdnid, const std::string& cdnname, int zadoerr, int64_t httperr,
                  const std::string& nwerr, const std::string& groupname, const std::string& nettype,
                  const std::string& errormsg, int64_t dravikcdns, int64_t dravikbldp, int64_t dravikplay,
                  int ipversion, bool fastplay) {
    Message message = record(level, Message::StartPlay);
    message.setIntegerTag(CT::mid, mid);
    message.setIntegerTag(CT::soffms, soffms);
    message.setIntegerTag(CT::moff, moff);
    message.setTag(CT::vdlid, vdlid);
    message.setTag(CT::adlid, adlid);
    message.setIntegerTag(CT::vbitrate, vbitrate);
    message.setIntegerTag(CT::abitrate, abitrate);
    for (const char* zero : {CT::vbuflmsec, CT::vbuflbytes, CT::abuflmsec, CT::abuflbytes, CT::initialbw,
                             CT::initialbt, CT::actualbw, CT::actualbt})
        message.setIntegerTag(zero, 0);
    message.setIntegerTag(CT::zadoat, zadoat);
    message.setIntegerTag(CT::playdelay, playdelay);
    message.setIntegerTag(CT::cdnid, cdnid);
    message.setTag(CT::cdnname, cdnname);
    setFailureTags(message, brokendlid, zadoerr, httperr, nwerr, errormsg);
    message.setTag(CT::groupname, groupname);
    message.setTag(CT::networktype, nettype);
    message.setIntegerTag(CT::dravikcdns, dravikcdns);
    message.setIntegerTag(CT::dravikbldp, dravikbldp);
    message.setIntegerTag(CT::dravikplay, dravikplay);
    message.setIntegerTag(CT::ipversion, ipversion);
    message.setTag(CT::fastplay, fastplay ? "true" : "false");
    message.send();
}

void logResumePlay(LogLevel level, int64_t mid, int64_t soffms, int64_t moff, const std::string& vdlid,
                   const std::string& adlid, const std::string& brokendlid, int64_t vbitrate, int64_t abitrate,
                   int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec, int64_t abuflbytes, int64_t,
                   int64_t initialbt, int64_t actualbw, int64_t actualbt, int64_t playdelay, int64_t cdnid,
                   const std::string& cdnname, const std::string& reason, int zadoerr, int64_t httperr,
                   const std::string& nwerr, const std::string& nettype, const std::string& errormsg) {
    Message message = record(level, Message::ResumePlay);
    message.setIntegerTag(CT::mid, mid);
    message.setIntegerTag(CT::soffms, soffms);
    message.setIntegerTag(CT::moff, moff);
    message.setTag(CT::vdlid, vdlid);
    message.setTag(CT::adlid, adlid);
    message.setIntegerTag(CT::vbitrate, vbitrate);
    message.setIntegerTag(CT::abitrate, abitrate);
    message.setIntegerTag(CT::vbuflmsec, vbuflmsec);
    message.setIntegerTag(CT::vbuflbytes, vbuflbytes);
    message.setIntegerTag(CT::abuflmsec, abuflmsec);
    message.setIntegerTag(CT::abuflbytes, abuflbytes);
    message.setIntegerTag(CT::initialbw, 0);
    message.setIntegerTag(CT::initialbt, initialbt);
    message.setIntegerTag(CT::actualbw, actualbw);
    message.setIntegerTag(CT::actualbt, actualbt);
    message.setIntegerTag(CT::playdelay, playdelay);
    message.setIntegerTag(CT::cdnid, cdnid);
    message.setTag(CT::cdnname, cdnname);
    message.setTag(CT::reason, reason);
    setFailureTags(message, brokendlid, zadoerr, httperr, nwerr, errormsg);
    message.setTag(CT::networktype, nettype);
    message.send();
}

void logIntrplay(int64_t soffms, int64_t moff, int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec,
                 int64_t abuflbytes, const std::string& vdlid, int64_t cdnid) {
    Message message = record(Info, Message::IntrPlay);
    message.setIntegerTag(CT::soffms, soffms);
    message.setIntegerTag(CT::moff, moff);
    message.setIntegerTag(CT::vbuflmsec, vbuflmsec);
    message.setIntegerTag(CT::vbuflbytes, vbuflbytes);
    message.setIntegerTag(CT::abuflmsec, abuflmsec);
    message.setIntegerTag(CT::abuflbytes, abuflbytes);
    message.setTag(CT::vdlid, vdlid);
    message.setIntegerTag(CT::cdnid, cdnid);
    message.send();
}

void logReposition(int64_t moff, int64_t moffold, int64_t navt) {
    Message message = record(Info, Message::Repos);
    message.setIntegerTag(CT::moff, moff);
    message.setIntegerTag(CT::moffold, moffold);
    message.setIntegerTag(CT::navt, navt);
    message.send();
}

void logEndplay(bool error, int64_t soffms, int64_t moff, int64_t totaltime, const std::string& cdndldist,
                const std::string& endreason, const std::string& nettype, const std::string& networkdist,
                const std::string& outputdist) {
    Message message = record(error ? Error : Info, Message::EndPlay);
    message.setIntegerTag(CT::soffms, soffms);
    message.setIntegerTag(CT::moff, moff);
    message.setIntegerTag(CT::totaltime, totaltime / 1000);
    message.setTag(CT::cdndldist, cdndldist);
    message.setTag(CT::endreason, endreason);
    message.setTag(CT::nettype, nettype);
    message.setTag(CT::networkdist, networkdist);
    message.setTag(CT::outputdist, outputdist);
    message.send();
}

void logChgstrm(int64_t soffms, int64_t moff, const std::string& vdlid, const std::string& vdlidold, int64_t bw,
                int64_t vbitrate, int64_t vbitrateold, int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec,
                int64_t abuflbytes) {
    Message message = record(Info, Message::ChgStrm);
    message.setIntegerTag(CT::soffms, soffms);
    message.setIntegerTag(CT::moff, moff);
    message.setTag(CT::vdlid, vdlid);
    message.setTag(CT::vdlidold, vdlidold);
    message.setIntegerTag(CT::futureBandwidth, bw);
    message.setIntegerTag(CT::vbitrate, vbitrate);
    message.setIntegerTag(CT::vbitrateold, vbitrateold);
    message.setIntegerTag(CT::vbuflmsec, vbuflmsec);
    message.setIntegerTag(CT::vbuflbytes, vbuflbytes);
    message.setIntegerTag(CT::abuflmsec, abuflmsec);
    message.setIntegerTag(CT::abuflbytes, abuflbytes);
    message.send();
}

void logCdnSelection(const std::string& cdninfo, int64_t pricdnid, int64_t oldcdnid, int64_t selcdnid,
                     int64_t selcdnrtt, int64_t selcdnbw, const std::string& cdnbwdata, const std::string& testreason,
                     int64_t fastselthreshold, const std::string& selreason) {
    Message message = record(Info, Message::CdnSel);
    message.setTag(CT::cdninfo, cdninfo);
    message.setIntegerTag(CT::pricdnid, pricdnid);
    message.setIntegerTag(CT::oldcdnid, oldcdnid);
    message.setIntegerTag(CT::selcdnid, selcdnid);
    message.setIntegerTag(CT::selcdnrtt, selcdnrtt);
    message.setIntegerTag(CT::selcdnbw, selcdnbw);
    message.setTag(CT::cdnbwdata, cdnbwdata);
    message.setTag(CT::testreason, testreason);
    if (fastselthreshold > 0) message.setIntegerTag(CT::fastselthreshold, fastselthreshold);
    message.setTag(CT::selreason, selreason);
    message.send();
}

void logReport(int64_t, const std::string&, const std::string&, const std::string&, int64_t, int64_t, int64_t,
               int64_t) {}

void logDlreq(bool error, const std::string& dltype, const std::string& dlid, const std::string& url1,
              const std::string& url2, int64_t cdnid, const std::string& ip1, const std::string& ip2, int64_t rtt1,
              int64_t rtt2, const std::string& range, int64_t tresp, int64_t brecv, int64_t trecv,
              const std::string& nettype, int64_t httperr, const std::string& nwerr) {
    Message message = record(error ? Error : Info, Message::DlReq);
    message.setTag(CT::dltype, dltype);
    if (dltype == DLTypes::video)
        message.setTag(CT::vdlid, dlid);
    else if (dltype == DLTypes::audio)
        message.setTag(CT::adlid, dlid);
    else if (dltype == DLTypes::trickplay)
        message.setTag(CT::tpid, dlid);
    message.setTag(CT::url1, url1);
    message.setTag(CT::url2, url2);
    message.setIntegerTag(CT::cdnid, cdnid);
    message.setTag(CT::ip1, ip1);
    message.setTag(CT::ip2, ip2);
    message.setIntegerTag(CT::rtt1, rtt1);
    if (rtt2 != -1) message.setIntegerTag(CT::rtt2, rtt2);
    message.setTag(CT::range, range);
    message.setIntegerTag(CT::tresp, tresp);
    message.setIntegerTag(CT::brecv, brecv);
    message.setIntegerTag(CT::trecv, trecv);
    message.setTag(CT::networktype, nettype);
    message.setTag(CT::nwerr, nwerr);
    if (httperr >= 400) message.setIntegerTag(CT::httperr, httperr);
    message.send();
}

void logRenderStreamSwitch(int64_t soffms, int64_t moff, const std::string& vdlid, const std::string& vdlidold,
                           int64_t vbitrate, int64_t vbitrateold) {
    Message message = record(Info, Message::RenderStrmSwitch);
    message.setIntegerTag(CT::soffms, soffms);
    message.setIntegerTag(CT::moff, moff);
    message.setTag(CT::vdlid, vdlid);
    message.setTag(CT::vdlidold, vdlidold);
    message.setIntegerTag(CT::vbitrate, vbitrate);
    message.setIntegerTag(CT::vbitrateold, vbitrateold);
    message.send();
}

void logPlaybackStateChanged(int64_t soffms, int64_t moff, const std::string& newstate, const std::string& oldstate) {
    Message message = record(Info, Message::StateChanged);
    message.setIntegerTag(CT::soffms, soffms);
    message.setIntegerTag(CT::moff, moff);
    message.setTag(CT::newstate, newstate);
    message.setTag(CT::oldstate, oldstate);
    message.send();
}

void logNetworkSel(const std::string& nettype, const std::string& netspec, const std::string& mcc,
                   const std::string& mnc, const std::string& carrier) {
    Message message = record(Info, Message::NetworkSel);
    message.setTag(CT::nettype, nettype);
    message.setTag(CT::netspec, netspec);
    message.setTag(CT::mcc, mcc);
    message.setTag(CT::mnc, mnc);
    message.setTag(CT::carrier, carrier);
    message.send();
}

void logContent(const std::string& dlid, const std::string& dltype, const std::string& reason) {
    Message message = record(Error, Message::Content);
    message.setTag(CT::dlid, dlid);
    message.setTag(CT::dltype, dltype);
    message.setTag(CT::reason, reason);
    message.send();
}

}  // namespace duzuraz::DURAdiroz::Log
