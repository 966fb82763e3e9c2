/*
 * Defines a log area as an object that enters itself in a process-wide table when constructed and
 * leaves it when destroyed. The static lookups read that table, by id or by name, and hand out
 * pointers to the area objects themselves, so a change to `enabled` through such a pointer is seen
 * by all users of the area. The declarations after the class let other files name an area
 * directly, without a lookup.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace duzuraz::DURAdiroz {

// One log category, selected for tracing by the trace-area selection. Areas are static objects
// registered by id for the life of the process.
class TraceArea {
public:
    // `id` must be free, and it becomes the index in the table, so a very large id makes the table
    // just as large. `name` must be non-null, as the lookup by name reads it.
    TraceArea(uint32_t id, const char* name);
    // Takes the area out of the table, after which both lookups stop returning it. Pointers handed
    // out earlier are left dangling.
    ~TraceArea();
    // The table stores the address of the object, and a copy would carry an id that is already
    // taken.
    TraceArea(const TraceArea&) = delete;
    TraceArea& operator=(const TraceArea&) = delete;

    // Indexed by id; ids without an area hold null.
    static const std::vector<TraceArea*>& getAllAreas();
    // Takes a signed id so that a caller can pass a parsed number unchecked; a negative or unknown
    // one gives null.
    static TraceArea* find(int id);
    // By name ignoring case: the whole name for length -1, else the lowest-id area whose name
    // begins with the first `length` characters of `name`.
    static TraceArea* find(const char* name, int length);

    // Starts off. Registration and the lookups ignore it, so an area that is switched off can
    // still be found and switched on.
    bool enabled = false;
    // Const because the destructor uses it to find the slot to clear; a changed id would point at
    // another area's slot.
    const uint32_t id;
    // Just the pointer is kept, so the text must live as long as the area; the string literals
    // used for the system's areas do.
    const char* const name;
};

// An area takes two entries: a declaration here and a definition with its id and name in
// TraceArea.cpp. Static objects in other files may be initialized before these are, so their
// constructors can't rely on an area's fields or on finding it in the table.
extern TraceArea TRACE_NULL;
extern TraceArea TRACE_THREAD;
extern TraceArea TRACE_STACKUSAGE;
extern TraceArea TRACE_MESSAGES;
extern TraceArea TRACE_SECURE_STORE;
extern TraceArea TRACE_STARTUP;
extern TraceArea TRACE_EXCEPTION;
extern TraceArea TRACE_ZUD;
extern TraceArea TRACE_UI_SCRIPT;
extern TraceArea TRACE_UI_ENGINE;
extern TraceArea TRACE_ZADO;
extern TraceArea TRACE_CERTSTORE;
extern TraceArea TRACE_ZADOEVENT;
extern TraceArea TRACE_ZADORESPONSE;
extern TraceArea TRACE_ZADOLOGGER;
extern TraceArea TRACE_XMLPARSER;
extern TraceArea TRACE_MISC;
extern TraceArea TRACE_SWUPDATE;
extern TraceArea TRACE_MSGSTACK;
extern TraceArea TRACE_ZADO_AUTH;
extern TraceArea TRACE_KEYZONE;
extern TraceArea TRACE_ZADO_REG;
extern TraceArea TRACE_SUBTITLEMANAGER;
extern TraceArea TRACE_BOOT;
extern TraceArea TRACE_BOOTROM;
extern TraceArea TRACE_SFLASH;
extern TraceArea TRACE_CRYPTO;
extern TraceArea TRACE_SYSTEM;
extern TraceArea TRACE_MEDIASTARTUP;
extern TraceArea TRACE_MEDIAPLAYBACK;
extern TraceArea TRACE_BUFFERMANAGER;
extern TraceArea TRACE_MEDIALISTENER;
extern TraceArea TRACE_MEDIACONTROL;
extern TraceArea TRACE_STREAMINGMANAGER;
extern TraceArea TRACE_PLAYDATA;
extern TraceArea TRACE_HEARTBEAT;
extern TraceArea TRACE_TRACE;
extern TraceArea TRACE_IO;
// The UNUSED areas hold their ids: giving one of these numbers to a new area fails the duplicate
// check unless the old entry is removed.
extern TraceArea TRACE_UNUSED_41;
extern TraceArea TRACE_UNUSED_42;
extern TraceArea TRACE_UNUSED_43;
extern TraceArea TRACE_DLCACHE;
extern TraceArea TRACE_DLTHREAD;
extern TraceArea TRACE_DOWNLOAD;
extern TraceArea TRACE_BIF;
extern TraceArea TRACE_UNUSED_48;
extern TraceArea TRACE_UNUSED_49;
extern TraceArea TRACE_HTTP;
extern TraceArea TRACE_UNUSED_51;
extern TraceArea TRACE_UNUSED_52;
extern TraceArea TRACE_UNUSED_53;
extern TraceArea TRACE_HTTPCONN;
extern TraceArea TRACE_URL;
extern TraceArea TRACE_LINKSPEED;
extern TraceArea TRACE_SESSIONSTAT;
extern TraceArea TRACE_UNUSED_58;
extern TraceArea TRACE_UNUSED_59;
extern TraceArea TRACE_DHCP;
extern TraceArea TRACE_DHCPPACKETS;
extern TraceArea TRACE_DHCPSTATE;
extern TraceArea TRACE_DHCPMESSAGE;
extern TraceArea TRACE_UNUSED_64;
extern TraceArea TRACE_NETWORKCONN;
extern TraceArea TRACE_WIFI;
extern TraceArea TRACE_BANDWIDTH;
extern TraceArea TRACE_SOCKET;
extern TraceArea TRACE_UNUSED_69;
extern TraceArea TRACE_AUTOTEST;
extern TraceArea TRACE_MONITOR;
extern TraceArea TRACE_UNUSED_72;
extern TraceArea TRACE_UNUSED_73;
extern TraceArea TRACE_UNUSED_74;
extern TraceArea TRACE_UNUSED_75;
extern TraceArea TRACE_UNUSED_76;
extern TraceArea TRACE_UNUSED_77;
extern TraceArea TRACE_UNUSED_78;
extern TraceArea TRACE_UNUSED_79;
extern TraceArea TRACE_INPUTCOMMAND;
extern TraceArea TRACE_UNUSED_81;
extern TraceArea TRACE_UNUSED_82;
extern TraceArea TRACE_UNUSED_83;
extern TraceArea TRACE_UNUSED_84;
extern TraceArea TRACE_UNUSED_85;
extern TraceArea TRACE_UNUSED_86;
extern TraceArea TRACE_ASFHTTP;
extern TraceArea TRACE_DIRECTFB;
extern TraceArea TRACE_CONFIGURATIONMANAGER;
extern TraceArea TRACE_CONTENTMANAGER;
extern TraceArea TRACE_BOOKMARKMANAGER;
extern TraceArea TRACE_PERIODIC_WORKER;
extern TraceArea TRACE_EFFECTS_ANIMATION;
extern TraceArea TRACE_EFFECTS_TRANSITION;
extern TraceArea TRACE_GFX_IMAGE;
extern TraceArea TRACE_GFX_RENDER;
extern TraceArea TRACE_GFX_FRAMEBUFFER;
extern TraceArea TRACE_GFX_CLIPPING;
extern TraceArea TRACE_QALOGMESSAGE;
extern TraceArea TRACE_ENCODING;
extern TraceArea TRACE_WMV9;
extern TraceArea TRACE_ASF;
extern TraceArea TRACE_DCC;
extern TraceArea TRACE_RUA;
extern TraceArea TRACE_WMAPRO;
extern TraceArea TRACE_MPEG2V;
extern TraceArea TRACE_MPEG2A;
extern TraceArea TRACE_AC3;
extern TraceArea TRACE_PCM;
extern TraceArea TRACE_DVD;
extern TraceArea TRACE_VIDEOINFO;
extern TraceArea TRACE_AUDIOINFO;
extern TraceArea TRACE_ASFDEMUX;
extern TraceArea TRACE_ASFBUFFERING;
extern TraceArea TRACE_ASFPERF;
extern TraceArea TRACE_UI;
extern TraceArea TRACE_MEDIAUI;
extern TraceArea TRACE_SSL;
extern TraceArea TRACE_LINK_SPEED_TEST;
extern TraceArea TRACE_ASFBUFFERING_DETAIL;
extern TraceArea TRACE_CONTENTMODEL;
extern TraceArea TRACE_LOG;
extern TraceArea TRACE_TROUT;
extern TraceArea TRACE_CDN;
extern TraceArea TRACE_ZUD_SIGNING;
extern TraceArea TRACE_EVENTCONNECTION;
extern TraceArea TRACE_MONGOOSE;
extern TraceArea TRACE_MONGOOSE_REQUEST;
extern TraceArea TRACE_ZUD_ZADOHANDLER;
extern TraceArea TRACE_CRLOCSP;
extern TraceArea TRACE_UNUSED_131;
extern TraceArea TRACE_UIBOOT_CACHE;
extern TraceArea TRACE_THREADPOOL;
extern TraceArea TRACE_PLAYBACK_REPORTER;

}  // namespace duzuraz::DURAdiroz
