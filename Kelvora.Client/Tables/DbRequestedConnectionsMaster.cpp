#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"

#include <utility>

#include "Kelvora.Client/Tables/ColumnSupport.h"

namespace Kelvora::Client::Tables {

using ColumnSupport::CopyList;

std::shared_ptr<DbRequestedConnectionsMaster> DbRequestedConnectionsMaster::DeepCopy() const {
  // Made like a row for a reader: not live, key not set, no subscribers.
  auto copy = DbRow::CreateForReading<DbRequestedConnectionsMaster>();
  copy->rowID = rowID;
  copy->requesterMRID = requesterMRID;
  copy->requesteeMRID = requesteeMRID;
  copy->dateRequested = dateRequested;
  copy->whyConnect = whyConnect;
  copy->reason = reason;
  copy->additionalDetails = additionalDetails;
  copy->sphereList = CopyList(sphereList);
  copy->interestList = CopyList(interestList);
  copy->respondByDate = respondByDate;
  copy->requesteeResponseDate = requesteeResponseDate;
  copy->requesterStoryID = requesterStoryID;
  copy->featureMasterID = featureMasterID;
  copy->featureID = featureID;
  copy->eSRBRating = eSRBRating;
  copy->requesteeStatus = requesteeStatus;
  copy->requesterStatus = requesterStatus;
  copy->lastUpdated = lastUpdated;
  copy->status = status;
  // Wires the new lists to the copy (and creates any the source lacked).
  copy->Initialize();
  return copy;
}

}  // namespace Kelvora::Client::Tables
