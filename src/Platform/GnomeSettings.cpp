/*
 * Reads and writes string settings through GIO, against either the desktop's own schemas and
 * backend or a replacement given to setStore(). Both open() and setStrings() copy that choice
 * under the mutex and then work from the copy: schema source, schema, key check, backend, and only
 * then the GSettings object. The key check has to come first, because GIO aborts the process on a
 * key the schema lacks.
 */
#include "Platform/GnomeSettings.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <memory>

namespace {

// Guards customStore alone. It is released before the GIO calls, so a slow settings service does
// not hold up setStore().
QMutex storeMutex;
std::optional<GnomeSettings::Store> customStore;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SourceUnref {
    void operator()(GSettingsSchemaSource* source) const { g_settings_schema_source_unref(source); }
};

std::unique_ptr<GSettingsSchemaSource, SourceUnref> schemaSource(const std::optional<GnomeSettings::Store>& store)
{
    if (!store) {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        // The default source belongs to GIO, so a reference of our own is taken; the unref at the
        // end would otherwise drop GIO's.
        return std::unique_ptr<GSettingsSchemaSource, SourceUnref>(source ? g_settings_schema_source_ref(source)
                                                                          : nullptr);
    }
    GError* error = nullptr;
    // The null parent makes the folder the only source: a schema installed on the desktop is not
    // found through it. On failure the source is null, and the schema counts as missing.
    GSettingsSchemaSource* source = g_settings_schema_source_new_from_directory(
        QFile::encodeName(store->schemaFolder).constData(), nullptr, FALSE, &error);
    if (error)
        g_error_free(error);
    return std::unique_ptr<GSettingsSchemaSource, SourceUnref>(source);
}

// The caller owns the reference it gets. An empty key file path gives the memory backend, for
// which setStrings() answers notKept.
GSettingsBackend* backendFor(const std::optional<GnomeSettings::Store>& store)
{
    if (!store)
        return g_settings_backend_get_default();
    if (store->keyFile.isEmpty())
        return g_memory_settings_backend_new();
    return g_keyfile_settings_backend_new(QFile::encodeName(store->keyFile).constData(), "/", nullptr);
}

} // namespace

namespace GnomeSettings {

void setStore(std::optional<Store> store)
{
    QMutexLocker lock(&storeMutex);
    customStore = std::move(store);
}

GSettings* open(const QString& schemaId, const QString& key)
{
    std::optional<Store> store;
    {
        QMutexLocker lock(&storeMutex);
        store = customStore;
    }
    const auto source = schemaSource(store);
    if (!source)
        return nullptr;
    // Looked up first: GIO aborts on an unknown schema.
    const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
        g_settings_schema_source_lookup(source.get(), schemaId.toUtf8().constData(), TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), key.toUtf8().constData()))
        return nullptr;
    // The GSettings object holds its own references, so the schema and backend may be released on
    // return.
    const std::unique_ptr<GSettingsBackend, ObjectUnref> backend(backendFor(store));
    return g_settings_new_full(schema.get(), backend.get(), nullptr);
}

Outcome setStrings(const QString& schemaId, const QStringList& keys, const QString& value)
{
    if (keys.isEmpty())
        return Outcome::missing;
    std::optional<Store> store;
    {
        QMutexLocker lock(&storeMutex);
        store = customStore;
    }
    const auto source = schemaSource(store);
    if (!source)
        return Outcome::missing;
    const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
        g_settings_schema_source_lookup(source.get(), schemaId.toUtf8().constData(), TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), keys.first().toUtf8().constData()))
        return Outcome::missing;

    const std::unique_ptr<GSettingsBackend, ObjectUnref> backend(backendFor(store));
    // Without a settings service GIO keeps values in this process only: they
    // would be gone for the desktop and at the next start.
    if (!backend || g_strcmp0(G_OBJECT_TYPE_NAME(backend.get()), "GMemorySettingsBackend") == 0)
        return Outcome::notKept;
    const std::unique_ptr<GSettings, ObjectUnref> settings(g_settings_new_full(schema.get(), backend.get(), nullptr));
    const QByteArray text = value.toUtf8();
    bool kept = true;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QByteArray key = keys[i].toUtf8();
        // Only the first key is required; a later one the schema lacks is skipped and does not
        // change the outcome.
        if (i > 0 && !g_settings_schema_has_key(schema.get(), key.constData()))
            continue;
        // The call stands before && so that the remaining keys are still written after one was
        // refused; a single refusal makes the outcome notKept.
        kept = g_settings_set_string(settings.get(), key.constData(), text.constData()) && kept;
    }
    g_settings_sync();
    return kept ? Outcome::written : Outcome::notKept;
}

} // namespace GnomeSettings
