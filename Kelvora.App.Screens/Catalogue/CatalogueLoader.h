// CatalogueLoader: the catalogue's starting data (the JSON files beside this header, built into
// the library) written to the database service where it is missing: the app feature and its
// app-wide fields (the menu's about box), per screen its feature row (named after the screen)
// and field rows (named as FieldScript looks them up, the object's name spaced at its word
// breaks), membership types and relationship categories. Rows are matched by key: features by name, fields by name within their feature,
// the lookup rows by rowID. What the service holds already is left as it is.
//
//   auto report = co_await LoadCatalogue(client);   // report.inserted == 0 on a second run
//
// The app feature is inserted first, so on an empty service it gets key 1, the key the app
// reads it by. Fails with the client's failure of the first request that fails (what was
// written before stays, and the next run adds the rest).
// Thread rule: any thread; continues on worker threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App::Screens {

struct CatalogueReport {
  int inserted = 0;  // rows written
  int kept = 0;      // rows the service had already
};

// The starting data: one JSON text per file, by file name ("App", "SignIn", ...).
struct CatalogueFile {
  std::string_view name;
  std::string_view json;
};
[[nodiscard]] const std::vector<CatalogueFile>& CatalogueFiles();

[[nodiscard]] Platform::Task<CatalogueReport> LoadCatalogue(std::shared_ptr<Client::KelvoraClient> client);

}  // namespace Kelvora::App::Screens
