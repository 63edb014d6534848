/*
 * Fills in the catalogue rows a service lacks, in two passes over the built-in files. Four
 * searches first read what is held into lookup maps and sets, and these decide whether an item is
 * counted as kept or inserted. The first pass takes the "App" file's feature and lookup rows; the
 * second takes each file's feature and fields. featureByName links the passes: a feature inserted
 * in one is found there by the next. Row inserts are awaited one at a time because later rows use
 * the keys of earlier ones, while changes to a feature's field list are gathered by the wait at
 * the end.
 */
#include "Kelvora.App.Screens/Catalogue/CatalogueLoader.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "Kelvora.Client/Tables/DbFeatureCategories.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::Screens {
namespace {

using Client::Tables::DbFeatureCategories;
using Client::Tables::DbFeatureMaster;
using Client::Tables::DbFieldMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbRelationReputationCategories;
using nlohmann::json;

constexpr int kActive = 1;

// Only syntax errors are turned into a FormatException with the file's name. A well-formed file
// that lacks a required key fails later, at the at() call that reads it, with the JSON library's
// own exception.
json Parse(const CatalogueFile& file) {
  try {
    return json::parse(file.json);
  } catch (const json::exception& e) {
    throw Platform::FormatException("The catalogue file " + std::string(file.name) + " is not JSON: " + e.what());
  }
}

std::string Now() { return Platform::DateTime::UtcNow().ToString("s"); }

// A new row of T from its columns in wire form, with the status and stamp every row carries.
template <typename T>
std::shared_ptr<T> RowFrom(json columns) {
  // A status given by the file wins over the active default, while lastUpdated below is
  // overwritten in any case. The columns come by value, so the caller's JSON is not changed.
  if (!columns.contains("status")) columns["status"] = kActive;
  columns["lastUpdated"] = Now();
  if (!columns.contains("rowID")) columns["rowID"] = 0;  // a serial key: the service assigns it
  auto row = Client::DbRow::CreateForReading<T>();
  row->ReadJson(columns);
  row->OnDeserialization();
  return row;
}

// The merge is one level deep and the item wins: defaults {"a": 1, "b": 2} with item {"b": 3} give
// {"a": 1, "b": 3}. A nested object in the item replaces the default one whole. Defaults that are
// not an object count as empty, but an item that is not an object makes update() throw.
json Merged(const json& defaults, const json& item) {
  json merged = defaults.is_object() ? defaults : json::object();
  merged.update(item);
  return merged;
}

// Layers the columns: defaults first, then what the file gives, then the category, which comes
// last so that the file cannot override it.
json FeatureColumns(const json& feature, DbFeatureCategories::Keys category) {
  json columns = {{"type", ""}, {"shortDesc", nullptr}, {"longDesc", nullptr}, {"helpCode", 0},
                  {"fieldIDList", json::array()}};
  columns.update(feature);
  columns["featureCategory"] = static_cast<int>(category);
  return columns;
}

// Starts from a default for each optional column and lays the file's values over them. The name
// and the owning feature are set after the loop, so they win over columns of those names in the
// file. The "object" entry is required and is not itself a column: it becomes the name,
// "projectDefaults" turning into "project Defaults".
json FieldColumns(const json& field, std::int64_t featureID) {
  json columns = {{"tableNameList", nullptr}, {"shortDesc", nullptr}, {"longDesc", nullptr},
                  {"isOrgOnly", nullptr},     {"membershipTypeList", nullptr}, {"helpCode", 0},
                  {"dataType", ""},           {"minCharacters", nullptr},     {"maxCharacters", nullptr},
                  {"dataMask", ""},           {"value1Name", ""},             {"value1", ""},
                  {"value2Name", ""},         {"value2", ""},                 {"otherValueNameList", nullptr},
                  {"otherValueList", nullptr}, {"jsonValue", ""}};
  for (const auto& [key, value] : field.items()) {
    if (key == "object") continue;
    // The JSON value column holds its object as text.
    columns[key] = key == "jsonValue" && !value.is_string() ? json(value.dump()) : value;
  }
  columns["name"] = TovixTools::Utils::CamelSpace(field.at("object").get<std::string>());
  columns["featureMasterIDList"] = json::array({featureID});
  return columns;
}

// The client is held by reference across the suspension, so a caller must await the task while its
// own pointer lives, as the callers below do. A failed insert comes out of that await and ends the
// load.
Platform::Task<> Insert(const std::shared_ptr<Client::KelvoraClient>& client, std::shared_ptr<Client::DbRow> row) {
  co_await Platform::ReleaseContext(client->Insert(std::move(row)));
}

}  // namespace

Platform::Task<CatalogueReport> LoadCatalogue(std::shared_ptr<Client::KelvoraClient> client) {
  if (!client) throw Platform::ArgumentNullException("client");
  CatalogueReport report;

  // What the service holds (any status: a row switched off is still there, not missing).
  auto featureSearch = client->SearchRows<DbFeatureMaster>(nullptr, false);
  auto features = co_await Platform::ReleaseContext(std::move(featureSearch));
  auto fieldSearch = client->SearchRows<DbFieldMaster>(nullptr, false);
  auto fields = co_await Platform::ReleaseContext(std::move(fieldSearch));
  auto typeSearch = client->SearchRows<DbMembershipTypes>(nullptr, false);
  auto types = co_await Platform::ReleaseContext(std::move(typeSearch));
  auto categorySearch = client->SearchRows<DbRelationReputationCategories>(nullptr, false);
  auto categories = co_await Platform::ReleaseContext(std::move(categorySearch));

  std::map<std::string, std::shared_ptr<DbFeatureMaster>> featureByName;
  // emplace keeps the first row of a name, so later duplicates are ignored. Rows without a name
  // share the empty key.
  for (const auto& feature : features) featureByName.emplace(feature->Name().value_or(""), feature);
  // A field listed under several features gives one key for each: "title" with the list 3, 7
  // becomes (3, "title") and (7, "title"). The same field name may therefore occur in different
  // features without clashing. A row without a feature list matches nothing.
  std::set<std::pair<std::int64_t, std::string>> fieldKeys;  // (feature, field name)
  for (const auto& field : fields) {
    if (!field->FeatureMasterIDList()) continue;
    for (const auto id : field->FeatureMasterIDList()->Snapshot()) fieldKeys.emplace(id, field->Name().value_or(""));
  }
  std::set<std::int64_t> typeKeys;
  for (const auto& type : types) typeKeys.insert(type->PKey());
  std::set<std::int64_t> categoryKeys;
  for (const auto& category : categories) categoryKeys.insert(category->PKey());

  const auto& files = CatalogueFiles();
  // The app-wide rows first: the app feature takes key 1 on an empty service.
  for (const auto& file : files) {
    if (file.name != "App") continue;
    const json app = Parse(file);
    if (app.contains("appFeature")) {
      const std::string name = app["appFeature"].at("name").get<std::string>();
      if (featureByName.contains(name)) {
        ++report.kept;
      } else {
        auto row = RowFrom<DbFeatureMaster>(FeatureColumns(app["appFeature"], DbFeatureCategories::Keys::KelvoraOverall));
        co_await Insert(client, row);
        featureByName.emplace(name, row);
        ++report.inserted;
      }
    }
    // Collects the missing rows of one list without sending them, and counts the held ones as
    // kept. The rowID is required here, and RowFrom keeps it instead of putting 0. The held set is
    // not extended, so a list is expected to name each rowID once.
    const auto lookups = [&](const char* list, const char* defaults, std::set<std::int64_t>& held,
                             auto make) -> std::vector<std::shared_ptr<Client::DbRow>> {
      std::vector<std::shared_ptr<Client::DbRow>> rows;
      if (!app.contains(list)) return rows;
      for (const auto& item : app[list]) {
        if (held.contains(item.at("rowID").get<std::int64_t>())) {
          ++report.kept;
          continue;
        }
        rows.push_back(make(Merged(app.value(defaults, json::object()), item)));
      }
      return rows;
    };
    auto newRows = lookups("membershipTypes", "membershipTypeDefaults", typeKeys,
                           [](json c) -> std::shared_ptr<Client::DbRow> { return RowFrom<DbMembershipTypes>(std::move(c)); });
    for (auto& row : lookups("relationshipCategories", "relationshipCategoryDefaults", categoryKeys,
                             [](json c) -> std::shared_ptr<Client::DbRow> {
                               // The column must be present even when neither the defaults nor the
                               // item gives it; null stands for no list.
                               if (!c.contains("sphereList")) c["sphereList"] = nullptr;
                               return RowFrom<DbRelationReputationCategories>(std::move(c));
                             })) {
      newRows.push_back(std::move(row));
    }
    for (auto& row : newRows) {
      co_await Insert(client, std::move(row));
      ++report.inserted;
    }
  }

  // Per screen: its feature, then its fields, then the feature's list of them. The app-wide
  // fields (the main menu's, say) are the app feature's, written the same way.
  for (const auto& file : files) {
    const bool appWide = file.name == "App";
    const json screen = Parse(file);
    // An app file without a feature or without fields has nothing for this pass. Otherwise the
    // first pass has already put the app feature in featureByName, so the insert branch below is
    // reached by screens alone.
    if (appWide && (!screen.contains("appFeature") || !screen.contains("fields"))) continue;
    const std::string name = screen.at(appWide ? "appFeature" : "feature").at("name").get<std::string>();
    std::shared_ptr<DbFeatureMaster> feature;
    if (const auto found = featureByName.find(name); found != featureByName.end()) {
      feature = found->second;
      if (!appWide) ++report.kept;  // the app feature was counted with the app-wide rows
    } else {
      feature = RowFrom<DbFeatureMaster>(FeatureColumns(screen["feature"], DbFeatureCategories::Keys::Screen));
      co_await Insert(client, feature);
      featureByName.emplace(name, feature);
      ++report.inserted;
    }
    // Read after the insert was awaited, so a new feature has its key by now. The field rows and
    // the duplicate check both need it.
    const std::int64_t featureID = feature->RowID();
    for (const auto& item : screen.value("fields", json::array())) {
      auto columns = FieldColumns(item, featureID);
      if (fieldKeys.contains({featureID, columns["name"].get<std::string>()})) {
        ++report.kept;
        continue;
      }
      auto field = RowFrom<DbFieldMaster>(std::move(columns));
      co_await Insert(client, field);
      ++report.inserted;
      // The feature lists its fields; a live row sends the added element.
      if (!feature->FieldIDList()) feature->SetFieldIDList(std::make_shared<Client::RegistrableList<std::int64_t>>());
      // The field is inserted before this line because the list holds its key. The resulting write
      // is not awaited here.
      feature->FieldIDList()->Add(field->RowID());
    }
  }

  // Waits for the list changes begun in the loop. A failure among them shows up only here, and the
  // exception then takes the place of the report.
  auto finishing = client->WaitUntilFinished();
  const auto failures = co_await Platform::ReleaseContext(std::move(finishing));
  if (!failures.empty()) {
    throw Platform::InvalidOperationException("The catalogue's field lists could not all be written.");
  }
  co_return report;
}

}  // namespace Kelvora::App::Screens
