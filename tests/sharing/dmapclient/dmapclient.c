/* A DAAP client peer for the sharing tests, on libdmapsharing: it connects to HOST PORT, reads
 * every track and playlist, then asks for the content codes, prints them one per line and exits
 * 0; 1 when the connection or the content codes fail or nothing is heard within 30 s.
 *
 *   track<TAB>title<TAB>artist<TAB>album      (in the order of the server's item ids)
 *   playlist<TAB>name<TAB>entry count         (in the order the client lists them)
 *   code<TAB>code<TAB>name<TAB>type           (in the order of the server's listing)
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

/* A number the library's parser read at whatever width its own table gives the code. */
static guint number_of(const DMAPStructureItem *item) {
    if (!item) return 0;
    const GValue *value = &item->content;
    if (G_VALUE_HOLDS_INT(value)) return (guint)g_value_get_int(value);
    if (G_VALUE_HOLDS_UINT(value)) return g_value_get_uint(value);
    if (G_VALUE_HOLDS_CHAR(value)) return (guint)(guchar)g_value_get_schar(value);
    if (G_VALUE_HOLDS_UCHAR(value)) return g_value_get_uchar(value);
    if (G_VALUE_HOLDS_INT64(value)) return (guint)g_value_get_int64(value);
    return 0;
}

/* 'mcnm' holds four characters; the library reads it as a number or as text. */
static void code_text(const DMAPStructureItem *item, char out[5]) {
    memset(out, 0, 5);
    if (!item) return;
    if (G_VALUE_HOLDS_STRING(&item->content)) {
        const char *text = g_value_get_string(&item->content);
        if (text) strncpy(out, text, 4);
        return;
    }
    guint code = number_of(item);
    for (int i = 0; i < 4; ++i) out[i] = (char)(code >> (24 - 8 * i));
}

static void content_codes_answered(DMAPConnection *connection, guint status, GNode *structure, gpointer data) {
    (void)connection;
    (void)data;
    GNode *response = structure ? dmap_structure_find_node(structure, DMAP_CC_MCCR) : NULL;
    if (status != 200 || !response) {
        fprintf(stderr, "content codes: status %u%s\n", status, response ? "" : ", no 'mccr'");
        exit(1);
    }
    for (GNode *child = response->children; child; child = child->next) {
        DMAPStructureItem *item = child->data;
        if (!item || item->content_code != DMAP_CC_MDCL) continue;
        char code[5];
        code_text(dmap_structure_find_item(child, DMAP_CC_MCNM), code);
        DMAPStructureItem *name = dmap_structure_find_item(child, DMAP_CC_MCNA);
        const char *text = name && G_VALUE_HOLDS_STRING(&name->content) ? g_value_get_string(&name->content) : NULL;
        printf("code\t%s\t%s\t%u\n", code, text ? text : "", number_of(dmap_structure_find_item(child, DMAP_CC_MCTY)));
    }
    fflush(stdout);
    exit(0);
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
    if (!dmap_connection_get(connection, "/content-codes", FALSE, content_codes_answered, NULL)) {
        fprintf(stderr, "content codes: not asked\n");
        exit(1);
    }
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
