/*
 * Implements in memory the record, database and factory objects that libdmapsharing needs from a
 * client. The factory makes an empty record, property writes land in that record's table by name,
 * and the database keeps the record under its id. The client then walks the database's table
 * directly and reads the texts with test_record_text. The database holds one reference to each
 * record, and a record owns copies of its values. No media is read and nothing is written to disk.
 */
#include "dmaptestdb.h"

/* --- A record that keeps whatever the connection sets on it --- */


static void test_record_dmap_init(DMAPRecordIface *iface);
static void test_record_daap_init(DAAPRecordIface *iface);

/* The macro refers to the interface init functions, hence their declarations above, and defines
   test_record_get_type and test_record_parent_class, which are used further down. */
G_DEFINE_TYPE_WITH_CODE(TestRecord, test_record, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DMAP_TYPE_RECORD, test_record_dmap_init)
                            G_IMPLEMENT_INTERFACE(DAAP_TYPE_RECORD, test_record_daap_init))

static void free_value(gpointer value) {
    /* Unsetting releases what the value holds, such as a string, before the struct itself is
       freed. */
    g_value_unset(value);
    g_free(value);
}

static void test_record_init(TestRecord *record) {
    /* The table owns both its keys and its values, so replacing an entry or destroying the table
       frees them. */
    record->values = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, free_value);
}

static void test_record_finalize(GObject *object) {
    g_hash_table_destroy(((TestRecord *)object)->values);
    /* The parent's finalize comes last, as it ends the object whose table was just destroyed. */
    G_OBJECT_CLASS(test_record_parent_class)->finalize(object);
}

static void test_record_set_property(GObject *object, guint id, const GValue *value, GParamSpec *spec) {
    (void)id;
    GValue *copy = g_new0(GValue, 1);
    /* A GValue has to be zero-filled and then given a type before it can be copied into; g_new0
       does the first. */
    g_value_init(copy, G_VALUE_TYPE(value));
    g_value_copy(value, copy);
    /* Setting a property again frees the earlier copy, so the last value wins. */
    g_hash_table_replace(((TestRecord *)object)->values, g_strdup(spec->name), copy);
}

static void test_record_get_property(GObject *object, guint id, GValue *value, GParamSpec *spec) {
    (void)id;
    const GValue *kept = g_hash_table_lookup(((TestRecord *)object)->values, spec->name);
    /* A property that was never set answers with the default of its spec. */
    if (kept)
        g_value_copy(kept, value);
    else
        g_param_value_set_default(spec, value);
}

/* Every property the record interface installs is overridden, whatever this version lists. */
static void test_record_class_init(TestRecordClass *klass) {
    GObjectClass *object_class = G_OBJECT_CLASS(klass);
    object_class->finalize = test_record_finalize;
    object_class->set_property = test_record_set_property;
    object_class->get_property = test_record_get_property;
    /* Taking the reference makes sure the interface is initialised and its properties are
       installed before they are listed. */
    gpointer iface = g_type_default_interface_ref(DAAP_TYPE_RECORD);
    guint count = 0;
    GParamSpec **specs = g_object_interface_list_properties(iface, &count);
    /* GObject property ids start at 1, so specs[0] gets id 1. The accessors ignore the ids and go
       by name. */
    for (guint i = 0; i < count; ++i) g_object_class_override_property(object_class, i + 1, specs[i]->name);
    /* Only the array belongs to the caller; the specs stay with the interface. */
    g_free(specs);
    g_type_default_interface_unref(iface);
}

static GByteArray *test_record_to_blob(DMAPRecord *record) {
    (void)record;
    /* An empty array, owned by the caller, since records are not serialised here. */
    return g_byte_array_new();
}
static gboolean test_record_set_from_blob(DMAPRecord *record, GByteArray *blob) {
    (void)record;
    (void)blob;
    return FALSE;
}
static void test_record_dmap_init(DMAPRecordIface *iface) {
    iface->to_blob = test_record_to_blob;
    iface->set_from_blob = test_record_set_from_blob;
}

/* Every record plays as it is stored: nothing is transcoded for the client. */
static gboolean test_record_needs_no_transcoding(DAAPRecord *record) {
    (void)record;
    return TRUE;
}
static GInputStream *test_record_read(DAAPRecord *record, GError **error) {
    (void)record;
    /* Reading fails with a proper error along with the NULL stream, so a caller can report the
       reason. */
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "no media here");
    return NULL;
}
static void test_record_daap_init(DAAPRecordIface *iface) {
    iface->itunes_compat = test_record_needs_no_transcoding;
    iface->read = test_record_read;
}

/* --- The database the connection fills --- */


static void test_db_interface_init(DMAPDbIface *iface);
G_DEFINE_TYPE_WITH_CODE(TestDb, test_db, G_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(DMAP_TYPE_DB, test_db_interface_init))

static void test_db_init(TestDb *db) {
    /* The ids are stored in the key pointers themselves, so there is no key to free; dropping an
       entry releases the record. */
    db->records = g_hash_table_new_full(g_direct_hash, g_direct_equal, NULL, g_object_unref);
    db->next_id = 1;
}
static void test_db_finalize(GObject *object) {
    g_hash_table_destroy(((TestDb *)object)->records);
    G_OBJECT_CLASS(test_db_parent_class)->finalize(object);
}
static void test_db_class_init(TestDbClass *klass) { G_OBJECT_CLASS(klass)->finalize = test_db_finalize; }

static guint test_db_add_with_id(DMAPDb *db, DMAPRecord *record, guint id) {
    TestDb *self = (TestDb *)db;
    /* The table takes a reference of its own and leaves the caller's alone. A record already under
       this id is released. */
    g_hash_table_replace(self->records, GUINT_TO_POINTER(id), g_object_ref(record));
    /* Keeps next_id above the ids in use: adding id 7 to an empty database makes it 8, and adding
       id 3 afterwards leaves it at 8. */
    if (id >= self->next_id) self->next_id = id + 1;
    return id;
}
static guint test_db_add(DMAPDb *db, DMAPRecord *record) {
    return test_db_add_with_id(db, record, ((TestDb *)db)->next_id);
}
static guint test_db_add_path(DMAPDb *db, const gchar *path) {
    (void)db;
    (void)path;
    /* Paths are not imported; 0 is no id that test_db_add starts from. */
    return 0;
}
static DMAPRecord *test_db_lookup_by_id(const DMAPDb *db, guint id) {
    DMAPRecord *record = g_hash_table_lookup(((TestDb *)db)->records, GUINT_TO_POINTER(id));
    /* The caller gets a reference of its own to release, or NULL for an unknown id. */
    return record ? g_object_ref(record) : NULL;
}
static guint test_db_lookup_id_by_location(const DMAPDb *db, const gchar *location) {
    (void)db;
    (void)location;
    return 0;
}
static void test_db_foreach(const DMAPDb *db, GHFunc func, gpointer data) {
    /* Visits the records in hash order, not by id. */
    g_hash_table_foreach(((TestDb *)db)->records, func, data);
}
static gint64 test_db_count(const DMAPDb *db) { return g_hash_table_size(((TestDb *)db)->records); }

static void test_db_interface_init(DMAPDbIface *iface) {
    iface->add = test_db_add;
    iface->add_with_id = test_db_add_with_id;
    iface->add_path = test_db_add_path;
    iface->lookup_by_id = test_db_lookup_by_id;
    iface->lookup_id_by_location = test_db_lookup_id_by_location;
    iface->foreach = test_db_foreach;
    iface->count = test_db_count;
}

/* --- The factory --- */


static void test_factory_interface_init(DMAPRecordFactoryIface *iface);
G_DEFINE_TYPE_WITH_CODE(TestFactory, test_factory, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DMAP_TYPE_RECORD_FACTORY, test_factory_interface_init))

static void test_factory_init(TestFactory *factory) { (void)factory; }
static void test_factory_class_init(TestFactoryClass *klass) { (void)klass; }
static DMAPRecord *test_factory_create(DMAPRecordFactory *factory, gpointer data) {
    (void)factory;
    (void)data;
    /* Every call makes a new, empty record whose reference passes to the caller. */
    return DMAP_RECORD(g_object_new(test_record_get_type(), NULL));
}
static void test_factory_interface_init(DMAPRecordFactoryIface *iface) { iface->create = test_factory_create; }

/* --- Reading a record --- */

const char *test_record_text(TestRecord *record, const char *name) {
    /* The text is borrowed from the record and lasts until that property is set again or the
       record goes away. A missing, non-string or null value gives "", so the result can be printed
       directly. */
    const GValue *value = g_hash_table_lookup(record->values, name);
    return value && G_VALUE_HOLDS_STRING(value) && g_value_get_string(value) ? g_value_get_string(value) : "";
}
