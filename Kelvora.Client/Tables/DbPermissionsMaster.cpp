#include "Kelvora.Client/Tables/DbPermissionsMaster.h"

#include "Kelvora.Client/Tables/ColumnSupport.h"

namespace Kelvora::Client::Tables {

using ColumnSupport::CopyList;

std::shared_ptr<DbPermissionsMaster> DbPermissionsMaster::DeepCopy() const {
  // Made like a row for a reader: not live, key not set, no subscribers.
  auto copy = DbRow::CreateForReading<DbPermissionsMaster>();
  copy->rowID = rowID;
  copy->everyoneFlags = everyoneFlags;
  copy->connectedFlags = connectedFlags;
  copy->involvedFlags = involvedFlags;
  copy->roleIDList = CopyList(roleIDList);
  copy->roleFlagsList = CopyList(roleFlagsList);
  copy->relationshipIDList = CopyList(relationshipIDList);
  copy->relationshipFlagsList = CopyList(relationshipFlagsList);
  copy->orgMRIDList = CopyList(orgMRIDList);
  copy->orgFlagsList = CopyList(orgFlagsList);
  copy->memberRoleIDList = CopyList(memberRoleIDList);
  copy->memberRoleFlagsList = CopyList(memberRoleFlagsList);
  copy->lastUpdated = lastUpdated;
  copy->status = status;
  // Wires the new lists to the copy (and creates any the source lacked).
  copy->Initialize();
  return copy;
}

}  // namespace Kelvora::Client::Tables
