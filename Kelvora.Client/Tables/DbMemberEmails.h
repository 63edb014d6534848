// DbMemberEmails: one row of table "me". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberEmails::GetParentCondition(parentKey);   // me.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberEmailsBase.h"

namespace Kelvora::Client::Tables {

class DbMemberEmails final : public DbMemberEmailsBase {
 public:
  explicit DbMemberEmails(Passkey key) : DbMemberEmailsBase(key) {}
};

}  // namespace Kelvora::Client::Tables
