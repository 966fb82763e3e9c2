/* The in-memory record, database and record factory the libdmapsharing test peers share: the
 * client (dmapclient) fills them from a connection, the server (dmapshare) serves them. A record
 * keeps whatever property is set on it. */
#pragma once

#include <libdmapsharing/dmap.h>

typedef struct {
    GObject parent;
    GHashTable *values; /* property name -> GValue* */
} TestRecord;
typedef struct {
    GObjectClass parent;
} TestRecordClass;

typedef struct {
    GObject parent;
    GHashTable *records; /* id -> TestRecord* */
    guint next_id;
} TestDb;
typedef struct {
    GObjectClass parent;
} TestDbClass;

typedef struct {
    GObject parent;
} TestFactory;
typedef struct {
    GObjectClass parent;
} TestFactoryClass;

GType test_record_get_type(void);
GType test_db_get_type(void);
GType test_factory_get_type(void);

/* A record's string property, "" when unset. */
const char *test_record_text(TestRecord *record, const char *name);
