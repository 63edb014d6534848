// ActivityItemScript<TParent, TScript>: the family of project activity rows: who logged it, its
// date, duration, the number of action items it completed and its status. The items are shown
// newest first by their end time, or by their start time while they run (ties keep their order).
//
//   list->SetMemberResults(co_await AppManager::Members()->SearchMembers(ids));   // on the template
//   co_await ActivityItemScript::Initialize(task, infoField, refresh, activities);
//
// A member missing from memberResults leaves the row's name empty (logged).
// Thread rule: main thread only. Ownership: as PermissionedItemScript.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/NotCopied.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW::Base {

template <typename TParent, typename TScript>
class ActivityItemScript
    : public PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectActivity>, TScript> {
  using Base = PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectActivity>, TScript>;

 public:
  using ActivityPtr = std::shared_ptr<Client::Tables::DbProjectActivity>;
  using typename Base::FieldPtr;
  using typename Base::ParentPtr;
  using typename Base::RefreshAction;
  using typename Base::ScriptPtr;
  using Base::Initialize;

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> dateText;
  std::shared_ptr<KVText> durationText;
  std::shared_ptr<KVText> actionItemsText;
  std::shared_ptr<KVText> statusText;

  // The search results of the activities' members, by member role id (filled on the template).
  Platform::NotCopied<std::map<std::int64_t, Client::DbRowColumns>> memberResults;

 protected:
  ActivityItemScript() = default;
  ActivityItemScript(const ActivityItemScript&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Base::RemapReferences(map);
    map.Remap(nameText, dateText, durationText, actionItemsText, statusText);
  }

  // Replaces memberResults with the rows, keyed by their member role id column.
  void SetMemberResults(const std::vector<Client::DbRowColumns>& results) {
    memberResults->clear();
    const auto column = Client::Tables::DbMemberRoleMaster::MemberRoleIDColumn();
    for (const auto& row : results) (*memberResults)[row.template Get<std::int64_t>(column)] = row;
  }

  // The name shown in a row: the full name of the activity's member in baseRow's results.
  [[nodiscard]] virtual std::string GetNameText(const ScriptPtr& baseRow) {
    const auto& activity = this->Item();
    const auto found = baseRow->memberResults->find(activity->MemberRoleID());
    if (found == baseRow->memberResults->end()) {
      Platform::Log::Warning(Platform::Format("The member {0} of activity {1} is missing from the search results.",
                                              activity->MemberRoleID(), activity->RowID()));
      return {};
    }
    return Extensions::GetFullName(found->second);
  }

  // Newest first (end time, else start time), then the permission filter and the build.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay,
                                            std::vector<ActivityPtr> items) override {
    std::stable_sort(items.begin(), items.end(), [](const ActivityPtr& a, const ActivityPtr& b) {
      return SortTime(*a) > SortTime(*b);
    });
    return Base::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay), std::move(items));
  }

  // Fills the row's texts; the concrete list adds the click.
  void ShowActivity(const ScriptPtr& baseRow) {
    const auto& activity = *this->Item();
    if (nameText) nameText->SetText(GetNameText(baseRow));
    if (dateText) dateText->SetText(Extensions::ToShortDateString(SortTime(activity)));
    if (durationText) durationText->SetText(Extensions::GetDurationString(activity));
    if (actionItemsText)
      actionItemsText->SetText(std::to_string(activity.ActionItemsCompletedList()->Snapshot().size()));
    if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(activity.Status()));
  }

 private:
  static Platform::DateTime SortTime(const Client::Tables::DbProjectActivity& activity) {
    return activity.EndTime().value_or(activity.StartTime());
  }
};

}  // namespace Kelvora::App::UI::LW::Base
