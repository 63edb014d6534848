// The member manager's cards: the column search over roles joined to their photo rows, and the
// cards of known member-role ids, answered from memory where possible.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App {

using Client::Condition;
using Client::ConditionOp;
using Client::DbRowColumns;
using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberPhotos;
using CardList = AppManager::MemberManager::CardList;
using DbMemberData = AppManager::MemberManager::DbMemberData;
using DbMemberRoleMaster = AppManager::MemberManager::DbMemberRoleMaster;

namespace {

// The photo row that goes with a role: its profile photo, or the default photo (key 1) for a
// role without one, so every role meets exactly one photo row. The OR is one group of its own.
Client::WhereQueryPtr PhotoJoin() {
  const auto photoID = DbMemberRoleMaster::MemberPhotoIDColumn();
  const auto photoKey = DbMemberPhotos::RowIDColumn();
  return (Condition::Make(photoKey, photoID, ConditionOp::Equal) | Condition::CheckNull(photoID, false)) &
         Condition::Make(photoKey, Client::Utilities::ToSqlString(std::int64_t{1}), ConditionOp::Equal);
}

std::int64_t CardID(const DbRowColumns& card) {
  return card.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn());
}

}  // namespace

Platform::Task<CardList> AppManager::MemberManager::SearchActiveMembers(Client::WhereQueryPtr query) {
  return SearchMembers(std::move(query), false, true);
}

Platform::Task<CardList> AppManager::MemberManager::SearchMembers(Client::WhereQueryPtr query, bool includeCurrent,
                                                                  bool activeOnly) {
  Client::WhereQueryPtr filters;
  if (activeOnly) {
    filters = filters & Condition::Make(DbMemberRoleMaster::StatusColumn(),
                                        Client::Utilities::ToSqlString(DbStatusMasterKeys::Active), ConditionOp::Equal);
  }
  if (!includeCurrent) {
    filters = filters & DbMemberData::GetRoleQuery(Current()->GetMember(), ConditionOp::NotEqual);
  }
  // Combining queries keeps each side whole in its own parentheses: the caller's OR, the photo
  // join's OR and the filters cannot absorb one another.
  auto where = query & PhotoJoin();
  if (filters) where = where & filters;

  auto state = state_;
  auto searching = client_->SearchColumns(std::move(where), false, Settings::MemberSearchColumns());
  auto cards = co_await Client::Utilities::ReleaseContext(std::move(searching));
  {
    std::lock_guard lock(state->resultsMutex);
    for (const auto& card : cards) state->memberResultsCache.insert_or_assign(CardID(card), card);
  }
  co_return cards;
}

Platform::Task<CardList> AppManager::MemberManager::SearchMembers(std::vector<std::int64_t> memberRoleIDs) {
  auto state = state_;
  CardList known;
  std::vector<std::int64_t> missing;
  for (const auto id : memberRoleIDs) {
    std::optional<DbRowColumns> card;
    {
      std::lock_guard lock(state->resultsMutex);
      if (const auto found = state->memberResultsCache.find(id); found != state->memberResultsCache.end()) {
        card = found->second;
      }
    }
    if (!card) {
      auto role = state->memberRolesCache.TryGet(id);
      if (!role) {
        missing.push_back(id);
        continue;
      }
      auto building = Extensions::CreateDbRowColumns(std::move(role));
      auto built = co_await Client::Utilities::ReleaseContext(std::move(building));
      std::lock_guard lock(state->resultsMutex);
      // A card a search stored meanwhile is the newer one; it stays.
      card = state->memberResultsCache.try_emplace(id, std::move(built)).first->second;
    }
    known.push_back(std::move(*card));
  }
  if (missing.empty()) co_return known;

  auto byID = Condition::Create(DbMemberRoleMaster::MemberRoleIDColumn(), missing, ConditionOp::Equal, false);
  auto searching = SearchMembers(Client::WhereQuery::From(byID), true, false);
  auto found = co_await Client::Utilities::ReleaseContext(std::move(searching));
  found.insert(found.end(), std::make_move_iterator(known.begin()), std::make_move_iterator(known.end()));
  co_return found;
}

Platform::Task<DbRowColumns> AppManager::MemberManager::SearchMember(std::int64_t memberRoleID) {
  auto searching = SearchMembers(std::vector<std::int64_t>{memberRoleID});
  auto cards = co_await Client::Utilities::ReleaseContext(std::move(searching));
  if (cards.empty()) throw Platform::InvalidOperationException("Sequence contains no elements");
  co_return std::move(cards.front());
}

}  // namespace Kelvora::App
