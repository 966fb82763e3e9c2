/*
 * Keeps a process-wide table of log areas in which an area's id is its index. Constructing an area
 * puts its address into the table and destroying it sets the slot back to null, so the lookups by
 * id and by name see just the areas that exist at that moment. The area objects at the end of the
 * file fill the table during static initialization. The table takes no lock, so registration has
 * to be over before other threads look areas up.
 */
#include "vaz/vurozu-core/src/Logging/TraceArea.h"

#include "platform/base/Check.h"

#include <strings.h>

#include <cstring>

namespace duzuraz::DURAdiroz {

namespace {

// The vector is a local static because areas are built during static initialization, when a global
// vector in another file might not exist yet. Its construction finishes inside the first area's
// constructor, so it is also destroyed after that area, and destructors can still use it.
std::vector<TraceArea*>& registry() {
    static std::vector<TraceArea*> areas;
    return areas;
}

}  // namespace

// Registers the new object under its id. In an empty table, id 134 reserves 200 slots and sizes
// the table to 135, with null in the slots before it.
TraceArea::TraceArea(uint32_t id, const char* name) : id(id), name(name) {
    std::vector<TraceArea*>& areas = registry();
    // An id below the present size needs no growth; areas may therefore be constructed in any id
    // order.
    if (areas.size() <= id) {
        // Capacity goes up in steps of 200: ids 0 to 199 ask for 200 slots, id 200 asks for 400.
        // Adding areas one by one thus seldom moves the table.
        areas.reserve((id / 200 + 1) * 200);
        areas.resize(id + 1, nullptr);
    }
    // An id belongs to one area at a time; a duplicate is caught here, before it replaces the
    // first area's pointer.
    PF_CHECK(!areas[id]);
    areas[id] = this;
}

// The check confirms that the slot still holds this very object before it is cleared.
TraceArea::~TraceArea() {
    std::vector<TraceArea*>& areas = registry();
    PF_CHECK(id < areas.size() && areas[id] == this);
    // The slot is emptied, not erased, since erasing would shift the higher areas away from their
    // ids.
    areas[id] = nullptr;
}

// This is the live table and not a copy: an area registered later can move its storage, so don't
// hold iterators across a registration.
const std::vector<TraceArea*>& TraceArea::getAllAreas() { return registry(); }

// Gives null for a negative id, for one past the end and for a gap in the numbering.
TraceArea* TraceArea::find(int id) {
    const std::vector<TraceArea*>& areas = registry();
    if (id < 0 || static_cast<size_t>(id) >= areas.size()) return nullptr;
    return areas[static_cast<size_t>(id)];
}

// Scans in id order and returns the first match, so with a length given the lowest id wins: "UI"
// with length 2 finds UI_SCRIPT (8), while with -1 it finds UI (116). Length 0 matches any name
// and gives the first area in the table.
TraceArea* TraceArea::find(const char* name, int length) {
    if (!name) return nullptr;
    for (TraceArea* area : registry()) {
        if (!area) continue;
        if (length < 0) {
            if (strcasecmp(area->name, name) == 0) return area;
        } else if (std::strlen(area->name) >= static_cast<size_t>(length) &&
                   strncasecmp(area->name, name, static_cast<size_t>(length)) == 0) {
            return area;
        }
    }
    return nullptr;
}

// The system's areas, constructed in id order before any thread of the library starts.
TraceArea TRACE_NULL(0, "NULL");
TraceArea TRACE_THREAD(1, "THREAD");
TraceArea TRACE_STACKUSAGE(2, "STACKUSAGE");
TraceArea TRACE_MESSAGES(3, "MESSAGES");
TraceArea TRACE_SECURE_STORE(4, "SECURE_STORE");
TraceArea TRACE_STARTUP(5, "STARTUP");
TraceArea TRACE_EXCEPTION(6, "EXCEPTION");
TraceArea TRACE_ZUD(7, "ZUD");
TraceArea TRACE_UI_SCRIPT(8, "UI_SCRIPT");
TraceArea TRACE_UI_ENGINE(9, "UI_ENGINE");
TraceArea TRACE_ZADO(10, "ZADO");
TraceArea TRACE_CERTSTORE(11, "CERTSTORE");
TraceArea TRACE_ZADOEVENT(12, "ZADOEVENT");
TraceArea TRACE_ZADORESPONSE(13, "ZADORESPONSE");
TraceArea TRACE_ZADOLOGGER(14, "ZADOLOGGER");
// Id 15 has no area here, so its slot is null unless another file registers one; the same goes for
// 35 and 38 below.
TraceArea TRACE_XMLPARSER(16, "XMLPARSER");
TraceArea TRACE_MISC(17, "MISC");
TraceArea TRACE_SWUPDATE(18, "SWUPDATE");
TraceArea TRACE_MSGSTACK(19, "MSGSTACK");
TraceArea TRACE_ZADO_AUTH(20, "ZADO_AUTH");
TraceArea TRACE_KEYZONE(21, "KEYZONE");
TraceArea TRACE_ZADO_REG(22, "ZADO_REG");
TraceArea TRACE_SUBTITLEMANAGER(23, "SUBTITLEMANAGER");
TraceArea TRACE_BOOT(24, "BOOT");
TraceArea TRACE_BOOTROM(25, "BOOTROM");
TraceArea TRACE_SFLASH(26, "SFLASH");
TraceArea TRACE_CRYPTO(27, "CRYPTO");
TraceArea TRACE_SYSTEM(28, "SYSTEM");
TraceArea TRACE_MEDIASTARTUP(29, "MEDIASTARTUP");
TraceArea TRACE_MEDIAPLAYBACK(30, "MEDIAPLAYBACK");
TraceArea TRACE_BUFFERMANAGER(31, "BUFFERMANAGER");
TraceArea TRACE_MEDIALISTENER(32, "MEDIALISTENER");
TraceArea TRACE_MEDIACONTROL(33, "MEDIACONTROL");
TraceArea TRACE_STREAMINGMANAGER(34, "STREAMINGMANAGER");
TraceArea TRACE_PLAYDATA(36, "PLAYDATA");
TraceArea TRACE_HEARTBEAT(37, "HEARTBEAT");
TraceArea TRACE_TRACE(39, "TRACE");
TraceArea TRACE_IO(40, "IO");
// The UNUSED areas are ordinary registered objects, so `find(41)` returns an area and not null.
TraceArea TRACE_UNUSED_41(41, "UNUSED_41");
TraceArea TRACE_UNUSED_42(42, "UNUSED_42");
TraceArea TRACE_UNUSED_43(43, "UNUSED_43");
TraceArea TRACE_DLCACHE(44, "DLCACHE");
TraceArea TRACE_DLTHREAD(45, "DLTHREAD");
TraceArea TRACE_DOWNLOAD(46, "DOWNLOAD");
TraceArea TRACE_BIF(47, "BIF");
TraceArea TRACE_UNUSED_48(48, "UNUSED_48");
TraceArea TRACE_UNUSED_49(49, "UNUSED_49");
TraceArea TRACE_HTTP(50, "HTTP");
TraceArea TRACE_UNUSED_51(51, "UNUSED_51");
TraceArea TRACE_UNUSED_52(52, "UNUSED_52");
TraceArea TRACE_UNUSED_53(53, "UNUSED_53");
TraceArea TRACE_HTTPCONN(54, "HTTPCONN");
TraceArea TRACE_URL(55, "URL");
TraceArea TRACE_LINKSPEED(56, "LINKSPEED");
TraceArea TRACE_SESSIONSTAT(57, "SESSIONSTAT");
TraceArea TRACE_UNUSED_58(58, "UNUSED_58");
TraceArea TRACE_UNUSED_59(59, "UNUSED_59");
TraceArea TRACE_DHCP(60, "DHCP");
TraceArea TRACE_DHCPPACKETS(61, "DHCPPACKETS");
TraceArea TRACE_DHCPSTATE(62, "DHCPSTATE");
TraceArea TRACE_DHCPMESSAGE(63, "DHCPMESSAGE");
TraceArea TRACE_UNUSED_64(64, "UNUSED_64");
TraceArea TRACE_NETWORKCONN(65, "NETWORKCONN");
TraceArea TRACE_WIFI(66, "WIFI");
TraceArea TRACE_BANDWIDTH(67, "BANDWIDTH");
TraceArea TRACE_SOCKET(68, "SOCKET");
TraceArea TRACE_UNUSED_69(69, "UNUSED_69");
TraceArea TRACE_AUTOTEST(70, "AUTOTEST");
TraceArea TRACE_MONITOR(71, "MONITOR");
TraceArea TRACE_UNUSED_72(72, "UNUSED_72");
TraceArea TRACE_UNUSED_73(73, "UNUSED_73");
TraceArea TRACE_UNUSED_74(74, "UNUSED_74");
TraceArea TRACE_UNUSED_75(75, "UNUSED_75");
TraceArea TRACE_UNUSED_76(76, "UNUSED_76");
TraceArea TRACE_UNUSED_77(77, "UNUSED_77");
TraceArea TRACE_UNUSED_78(78, "UNUSED_78");
TraceArea TRACE_UNUSED_79(79, "UNUSED_79");
TraceArea TRACE_INPUTCOMMAND(80, "INPUTCOMMAND");
TraceArea TRACE_UNUSED_81(81, "UNUSED_81");
TraceArea TRACE_UNUSED_82(82, "UNUSED_82");
TraceArea TRACE_UNUSED_83(83, "UNUSED_83");
TraceArea TRACE_UNUSED_84(84, "UNUSED_84");
TraceArea TRACE_UNUSED_85(85, "UNUSED_85");
TraceArea TRACE_UNUSED_86(86, "UNUSED_86");
TraceArea TRACE_ASFHTTP(87, "ASFHTTP");
TraceArea TRACE_DIRECTFB(88, "DIRECTFB");
TraceArea TRACE_CONFIGURATIONMANAGER(89, "CONFIGURATIONMANAGER");
TraceArea TRACE_CONTENTMANAGER(90, "CONTENTMANAGER");
TraceArea TRACE_BOOKMARKMANAGER(91, "BOOKMARKMANAGER");
TraceArea TRACE_PERIODIC_WORKER(92, "PERIODIC_WORKER");
TraceArea TRACE_EFFECTS_ANIMATION(93, "EFFECTS_ANIMATION");
TraceArea TRACE_EFFECTS_TRANSITION(94, "EFFECTS_TRANSITION");
TraceArea TRACE_GFX_IMAGE(95, "GFX_IMAGE");
TraceArea TRACE_GFX_RENDER(96, "GFX_RENDER");
TraceArea TRACE_GFX_FRAMEBUFFER(97, "GFX_FRAMEBUFFER");
TraceArea TRACE_GFX_CLIPPING(98, "GFX_CLIPPING");
TraceArea TRACE_QALOGMESSAGE(99, "QALOGMESSAGE");
TraceArea TRACE_ENCODING(100, "ENCODING");
TraceArea TRACE_WMV9(101, "WMV9");
TraceArea TRACE_ASF(102, "ASF");
TraceArea TRACE_DCC(103, "DCC");
TraceArea TRACE_RUA(104, "RUA");
TraceArea TRACE_WMAPRO(105, "WMAPRO");
TraceArea TRACE_MPEG2V(106, "MPEG2V");
TraceArea TRACE_MPEG2A(107, "MPEG2A");
TraceArea TRACE_AC3(108, "AC3");
TraceArea TRACE_PCM(109, "PCM");
TraceArea TRACE_DVD(110, "DVD");
TraceArea TRACE_VIDEOINFO(111, "VIDEOINFO");
TraceArea TRACE_AUDIOINFO(112, "AUDIOINFO");
TraceArea TRACE_ASFDEMUX(113, "ASFDEMUX");
TraceArea TRACE_ASFBUFFERING(114, "ASFBUFFERING");
TraceArea TRACE_ASFPERF(115, "ASFPERF");
TraceArea TRACE_UI(116, "UI");
TraceArea TRACE_MEDIAUI(117, "MEDIAUI");
TraceArea TRACE_SSL(118, "SSL");
TraceArea TRACE_LINK_SPEED_TEST(119, "LINK_SPEED_TEST");
TraceArea TRACE_ASFBUFFERING_DETAIL(120, "ASFBUFFERING_DETAIL");
TraceArea TRACE_CONTENTMODEL(121, "CONTENTMODEL");
TraceArea TRACE_LOG(122, "LOG");
TraceArea TRACE_TROUT(123, "TROUT");
TraceArea TRACE_CDN(124, "CDN");
TraceArea TRACE_ZUD_SIGNING(125, "ZUD_SIGNING");
TraceArea TRACE_EVENTCONNECTION(126, "EVENTCONNECTION");
TraceArea TRACE_MONGOOSE(127, "MONGOOSE");
TraceArea TRACE_MONGOOSE_REQUEST(128, "MONGOOSE_REQUEST");
TraceArea TRACE_ZUD_ZADOHANDLER(129, "ZUD_ZADOHANDLER");
TraceArea TRACE_CRLOCSP(130, "CRLOCSP");
TraceArea TRACE_UNUSED_131(131, "UNUSED_131");
TraceArea TRACE_UIBOOT_CACHE(132, "UIBOOT_CACHE");
TraceArea TRACE_THREADPOOL(133, "THREADPOOL");
// The highest id in this list; once it is constructed the table has at least 135 slots.
TraceArea TRACE_PLAYBACK_REPORTER(134, "PLAYBACK_REPORTER");

}  // namespace duzuraz::DURAdiroz
