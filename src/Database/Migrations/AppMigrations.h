#pragma once

#include "Database/DatabaseMigrator.h"

// The library's schema: "v1_create_images", "v2_create_export_records",
// "v3_create_albums", in that order.
namespace AppMigrations {

// A fresh migrator holding the three migrations.
DatabaseMigrator migrator();

} // namespace AppMigrations
