// DbProjectDocs: one row of table "pd2", a document of a project: a name and the link where the
// document lives. The columns, the tuple and the JSON form come from the generated base; this
// class adds the child-row role (parent, parent list) and the permission-set search.
//
//   auto doc = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);   // name and URL empty
//   doc->SetName("Plan");
//   co_await project->ProjectDocsList()->Add(doc);                          // numbered, counted
//   std::int64_t pid = -1;
//   auto master = doc->GetPermissionsInfo(typeid(DbProjectDocs), pid, false);
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent project is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbProjectDocsBase.h"

namespace Kelvora::Client::Tables {

class DbProjectDocs final : public DbProjectDocsBase,
                            public virtual IDbChildOf<DbProjectMaster>,
                            public virtual IOptionallyPermissioned {
 public:
  explicit DbProjectDocs(Passkey key) : DbProjectDocsBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectDocsBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectDocsBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbProjectDocsBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectDocsBase::SetDbParent(value); }

};

}  // namespace Kelvora::Client::Tables
