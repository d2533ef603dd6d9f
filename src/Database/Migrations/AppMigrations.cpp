/*
 * Defines the tables for images, exports and albums as a sequence of migrations, with the indexes
 * their lookups need. Databases record which names have run and skip them, so editing an existing
 * step does not reach a database that has it, and renaming one makes it run again and fail on the
 * existing table. A schema change belongs in a new step at the end.
 */
#include "Database/Migrations/AppMigrations.h"

namespace AppMigrations {

DatabaseMigrator migrator()
{
    DatabaseMigrator m;

    m.registerMigration(QStringLiteral("v1_create_images"), [](SqliteConnection& db) {
        // The unique path allows one row per file and brings its own index. AUTOINCREMENT keeps
        // SQLite from giving a deleted row's id to a new one.
        db.execute(QStringLiteral(R"(CREATE TABLE "images" (
            "id" INTEGER PRIMARY KEY AUTOINCREMENT,
            "path" TEXT NOT NULL UNIQUE,
            "filename" TEXT NOT NULL,
            "format" TEXT NOT NULL,
            "width" INTEGER,
            "height" INTEGER,
            "file_size" INTEGER NOT NULL,
            "created_at" DOUBLE,
            "modified_at" DOUBLE NOT NULL,
            "thumbnail_path" TEXT,
            "thumbnail_modified_at" DOUBLE,
            "file_hash" TEXT,
            "perceptual_feature" BLOB,
            "exif_json" TEXT,
            "last_scanned_at" DOUBLE NOT NULL
        ))"));
        db.execute(QStringLiteral(R"(CREATE INDEX "idx_images_file_hash" ON "images"("file_hash"))"));
        db.execute(QStringLiteral(R"(CREATE INDEX "idx_images_modified_at" ON "images"("modified_at"))"));
    });

    m.registerMigration(QStringLiteral("v2_create_export_records"), [](SqliteConnection& db) {
        // The cascade works only while foreign keys are enabled, which SqliteConnection::open does
        // for each connection.
        db.execute(QStringLiteral(R"(CREATE TABLE "export_records" (
            "id" INTEGER PRIMARY KEY AUTOINCREMENT,
            "image_id" INTEGER NOT NULL REFERENCES "images"("id") ON DELETE CASCADE,
            "operation" TEXT NOT NULL,
            "output_path" TEXT NOT NULL,
            "save_mode" TEXT NOT NULL,
            "parameters_json" TEXT,
            "created_at" DOUBLE NOT NULL
        ))"));
        // Deleting an image makes SQLite look for its export records; without this index it would
        // scan the whole table each time.
        db.execute(
            QStringLiteral(R"(CREATE INDEX "idx_export_records_image_id" ON "export_records"("image_id"))"));
    });

    m.registerMigration(QStringLiteral("v3_create_albums"), [](SqliteConnection& db) {
        db.execute(QStringLiteral(R"(CREATE TABLE "albums" (
            "id" INTEGER PRIMARY KEY AUTOINCREMENT,
            "name" TEXT NOT NULL,
            "created_at" DOUBLE NOT NULL,
            "sort_index" INTEGER NOT NULL
        ))"));
        // Items hold a path and no reference to images, so deleting an image row leaves them in
        // place. The primary key allows a path once per album.
        db.execute(QStringLiteral(R"(CREATE TABLE "album_items" (
            "album_id" INTEGER NOT NULL REFERENCES "albums"("id") ON DELETE CASCADE,
            "path" TEXT NOT NULL,
            "bookmark" BLOB,
            "added_at" DOUBLE NOT NULL,
            PRIMARY KEY ("album_id", "path")
        ))"));
        // The primary key starts with album_id and does not serve a search by path alone, across
        // albums.
        db.execute(QStringLiteral(R"(CREATE INDEX "idx_album_items_path" ON "album_items"("path"))"));
    });

    return m;
}

} // namespace AppMigrations
