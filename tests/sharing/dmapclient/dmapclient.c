/* A DAAP client peer for the sharing tests, on libdmapsharing: it connects to HOST PORT, reads
 * every track and playlist, prints them one per line and exits 0; 1 when the connection fails
 * or nothing is heard within 30 s.
 *
 *   track<TAB>title<TAB>artist<TAB>album      (in the order of the server's item ids)
 *   playlist<TAB>name<TAB>entry count         (in the order the client lists them)
 */

#include <libdmapsharing/dmap.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dmaptestdb.h"

/* --- The run --- */

static TestDb *database;

static gint by_id(gconstpointer a, gconstpointer b) {
    guint x = GPOINTER_TO_UINT(a), y = GPOINTER_TO_UINT(b);
    return x < y ? -1 : x > y;
}

static gboolean connected(DMAPConnection *connection, gboolean result, const char *reason, gpointer data) {
    (void)data;
    if (!result) {
        fprintf(stderr, "connection failed: %s\n", reason ? reason : "(no reason)");
        exit(1);
    }
    GList *ids = g_list_sort(g_hash_table_get_keys(database->records), by_id);
    for (GList *at = ids; at; at = at->next) {
        TestRecord *record = g_hash_table_lookup(database->records, at->data);
        printf("track\t%s\t%s\t%s\n", test_record_text(record, "title"), test_record_text(record, "songartist"),
               test_record_text(record, "songalbum"));
    }
    g_list_free(ids);
    for (GSList *at = dmap_connection_get_playlists(connection); at; at = at->next) {
        DMAPPlaylist *playlist = at->data;
        printf("playlist\t%s\t%u\n", playlist->name ? playlist->name : "", g_list_length(playlist->uris));
    }
    fflush(stdout);
    exit(0);
    return FALSE;
}

static gboolean too_late(gpointer data) {
    (void)data;
    fprintf(stderr, "no answer within 30 s\n");
    exit(1);
    return FALSE;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s HOST PORT\n", argv[0]);
        return 2;
    }
    GMainLoop *loop = g_main_loop_new(NULL, FALSE);
    database = g_object_new(test_db_get_type(), NULL);
    TestFactory *factory = g_object_new(test_factory_get_type(), NULL);
    DAAPConnection *connection =
        daap_connection_new("Sharing test", argv[1], (guint)atoi(argv[2]), DMAP_DB(database), DMAP_RECORD_FACTORY(factory));
    g_timeout_add_seconds(30, too_late, NULL);
    dmap_connection_connect(DMAP_CONNECTION(connection), connected, NULL);
    g_main_loop_run(loop);
    return 1;
}
