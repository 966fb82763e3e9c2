/* A DAAP server peer for the sharing tests, on libdmapsharing: it serves N generated songs under
 * the library name NAME, publishes itself as "_daap._tcp" with the library's own mDNS publisher
 * (with the Lanshare group "hG" in its TXT record when --group is given), prints the port it
 * listens on (a free one) and runs until SIGTERM or SIGINT.
 *
 *   dmapshare --name NAME [--tracks N] [--group G]
 *   port<TAB>P                                   (once it listens; first line of stdout)
 *
 * Song i (from 1) is "Track i" by "Artist (i % 3)" on "Album (i % 4)", 3 minutes long. Exit 2
 * on bad arguments, 1 when the share cannot start. Without an mDNS daemon the share still serves;
 * the library warns that it could not publish.
 */

#include "../dmapclient/dmaptestdb.h"

#include <libdmapsharing/dmap.h>

#include <glib-unix.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* --- An empty container database: the share's base playlist stands for the whole library --- */

typedef struct {
    GObject parent;
} TestContainerDb;
typedef struct {
    GObjectClass parent;
} TestContainerDbClass;

static void test_container_db_interface_init(DMAPContainerDbIface *iface);
G_DEFINE_TYPE_WITH_CODE(TestContainerDb, test_container_db, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DMAP_TYPE_CONTAINER_DB, test_container_db_interface_init))

static void test_container_db_init(TestContainerDb *db) { (void)db; }
static void test_container_db_class_init(TestContainerDbClass *klass) { (void)klass; }
static void test_container_db_add(DMAPContainerDb *db, DMAPContainerRecord *record) {
    (void)db;
    (void)record;
}
static DMAPContainerRecord *test_container_db_lookup_by_id(DMAPContainerDb *db, guint id) {
    (void)db;
    (void)id;
    return NULL;
}
static void test_container_db_foreach(DMAPContainerDb *db, GHFunc func, gpointer data) {
    (void)db;
    (void)func;
    (void)data;
}
static gint64 test_container_db_count(DMAPContainerDb *db) {
    (void)db;
    return 0;
}
static void test_container_db_interface_init(DMAPContainerDbIface *iface) {
    iface->add = test_container_db_add;
    iface->lookup_by_id = test_container_db_lookup_by_id;
    iface->foreach = test_container_db_foreach;
    iface->count = test_container_db_count;
}

/* --- The generated songs --- */

/* Sets a numeric property whatever integer type this library version gives it. */
static void set_number(GObject *record, const char *name, gint64 number) {
    GParamSpec *spec = g_object_class_find_property(G_OBJECT_GET_CLASS(record), name);
    if (!spec) return;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, spec->value_type);
    switch (G_TYPE_FUNDAMENTAL(spec->value_type)) {
    case G_TYPE_INT: g_value_set_int(&value, (gint)number); break;
    case G_TYPE_UINT: g_value_set_uint(&value, (guint)number); break;
    case G_TYPE_LONG: g_value_set_long(&value, (glong)number); break;
    case G_TYPE_ULONG: g_value_set_ulong(&value, (gulong)number); break;
    case G_TYPE_INT64: g_value_set_int64(&value, number); break;
    case G_TYPE_UINT64: g_value_set_uint64(&value, (guint64)number); break;
    case G_TYPE_ENUM: g_value_set_enum(&value, (gint)number); break;
    case G_TYPE_BOOLEAN: g_value_set_boolean(&value, number != 0); break;
    default: g_value_unset(&value); return;
    }
    g_object_set_property(record, name, &value);
    g_value_unset(&value);
}

static GObject *new_song(int i) {
    GObject *record = g_object_new(test_record_get_type(), NULL);
    /* Every text the share may write starts empty rather than null. */
    guint count = 0;
    GParamSpec **specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(record), &count);
    for (guint at = 0; at < count; ++at)
        if (specs[at]->value_type == G_TYPE_STRING) g_object_set(record, specs[at]->name, "", NULL);
    g_free(specs);

    gchar *title = g_strdup_printf("Track %d", i);
    gchar *artist = g_strdup_printf("Artist %d", i % 3);
    gchar *album = g_strdup_printf("Album %d", i % 4);
    gchar *location = g_strdup_printf("file:///nonexistent/track-%d.mp3", i);
    g_object_set(record, "title", title, "songartist", artist, "songalbum", album, "songgenre", "Test",
                 "format", "mp3", "location", location, NULL);
    g_free(title);
    g_free(artist);
    g_free(album);
    g_free(location);
    set_number(record, "duration", 180);
    set_number(record, "track", i);
    set_number(record, "disc", 1);
    set_number(record, "year", 2020);
    set_number(record, "filesize", 3000000);
    set_number(record, "bitrate", 128);
    set_number(record, "songalbumid", 1 + i % 4);
    set_number(record, "mediakind", DMAP_MEDIA_KIND_MUSIC);
    return record;
}

/* --- The run --- */

/* The TCP port one of this process's sockets listens on (the share's server), 0 when none. */
static int listening_port(void) {
    for (int fd = 3; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t length = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) continue;
        struct sockaddr_storage address;
        socklen_t size = sizeof address;
        if (getsockname(fd, (struct sockaddr *)&address, &size) != 0) continue;
        if (address.ss_family == AF_INET) return ntohs(((struct sockaddr_in *)&address)->sin_port);
        if (address.ss_family == AF_INET6) return ntohs(((struct sockaddr_in6 *)&address)->sin6_port);
    }
    return 0;
}

/* The library would first try DAAP's usual port; this peer always takes a free one, so that it
 * never holds a fixed port and runs beside itself. */
static guint any_port(DMAPShare *share) {
    (void)share;
    return 0;
}

static gboolean quit(gpointer loop) {
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
}

static int usage(const char *program) {
    fprintf(stderr, "usage: %s --name NAME [--tracks N] [--group G]\n", program);
    return 2;
}

int main(int argc, char **argv) {
    const char *name = NULL, *group = NULL;
    long tracks = 12;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) return usage(argv[0]);
        if (strcmp(argv[i], "--name") == 0) {
            name = argv[++i];
        } else if (strcmp(argv[i], "--group") == 0) {
            group = argv[++i];
        } else if (strcmp(argv[i], "--tracks") == 0) {
            char *end = NULL;
            tracks = strtol(argv[++i], &end, 10);
            if (!end || *end || tracks < 0 || tracks > 1000000) return usage(argv[0]);
        } else {
            return usage(argv[0]);
        }
    }
    if (!name || !*name) return usage(argv[0]);

    GMainLoop *loop = g_main_loop_new(NULL, FALSE);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_unix_signal_add(SIGINT, quit, loop);

    DMAPShareClass *share_class = g_type_class_ref(DAAP_TYPE_SHARE);
    share_class->get_desired_port = any_port;

    TestDb *db = g_object_new(test_db_get_type(), NULL);
    for (long i = 1; i <= tracks; ++i) {
        GObject *song = new_song((int)i);
        dmap_db_add(DMAP_DB(db), DMAP_RECORD(song));
        g_object_unref(song);
    }
    TestContainerDb *containers = g_object_new(test_container_db_get_type(), NULL);

    DAAPShare *share = NULL;
    if (!group) {
        share = daap_share_new(name, NULL, DMAP_DB(db), DMAP_CONTAINER_DB(containers), NULL);
    } else {
        /* The group goes into the TXT record, which the share reads when it publishes: the share is
         * made as daap_share_new makes it, with the record set before it starts. */
        gchar *entry = g_strdup_printf("hG=%s", group);
        gchar *records[] = {entry, NULL};
        share = g_object_new(DAAP_TYPE_SHARE, "name", name, "password", NULL, "db", db, "container-db", containers,
                             "transcode-mimetype", NULL, "txt-records", records, NULL);
        g_free(entry);
        if (share && (!_dmap_share_server_start(DMAP_SHARE(share)) || !_dmap_share_publish_start(DMAP_SHARE(share))))
            g_warning("the share did not start or publish");
    }
    int port = share ? listening_port() : 0;
    if (!port) {
        fprintf(stderr, "the share is not listening\n");
        return 1;
    }
    printf("port\t%d\n", port);
    fflush(stdout);

    g_main_loop_run(loop);
    /* The share takes the two databases with it. */
    g_object_unref(share);
    g_main_loop_unref(loop);
    g_type_class_unref(share_class);
    return 0;
}
