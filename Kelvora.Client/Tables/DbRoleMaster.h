// DbRoleMaster: one row of table "rm5", a catalogue role that a member role can hold in a
// project or be given on a connection: name, descriptions, qualifications, the relationship
// categories and spheres it belongs to, and the flags a holder gets from a permission set that
// has no entry for the role (defaultPermissionsFlags; none contributes nothing). The columns,
// their properties and descriptors, the VALUES tuple and the JSON form come from the generated
// base; the table has no operations beyond them.
//
//   auto role = DbRow::Create<DbRoleMaster>(DbStatusMasterKeys::Active);   // name, shortDesc "", dated now
//   role->SetName("Reviewer");
//   role->ToRowString();                                                     // its VALUES tuple
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbRoleMasterBase.h"

namespace Kelvora::Client::Tables {

class DbRoleMaster final : public DbRoleMasterBase {
 public:
  explicit DbRoleMaster(Passkey key) : DbRoleMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
