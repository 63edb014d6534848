// MembersListView<T>: a master row's list of member children seen as a list of IDbMembersChild,
// the form in which permission evaluation reads the members of any master (needs, stories).
//
//   membersView_ = std::make_shared<MembersListView<DbNeedMembers>>(needMembersList_);
//   std::shared_ptr<IDbListOf<IDbMembersChild>> members = need->MembersList();
//   for (const auto& member : members->TypedActive()) member->RoleIDList();
//
// Every operation is the list's own; the view adds no state. Thread rule: as the list's.
// Ownership: holds the list strongly (the master owns both).
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbMembersChild.h"

namespace Kelvora::Client::Tables {

template <typename T>
requires std::derived_from<T, IDbMembersChild>
class MembersListView final : public virtual IDbListOf<IDbMembersChild> {
 public:
  explicit MembersListView(std::shared_ptr<DbList<T>> list) : list_(std::move(list)) {}

  [[nodiscard]] const std::shared_ptr<DbList<T>>& List() const noexcept { return list_; }

  [[nodiscard]] std::vector<std::shared_ptr<IDbMembersChild>> TypedActive() const override {
    std::vector<std::shared_ptr<IDbMembersChild>> active;
    for (auto& child : list_->TypedActive()) active.push_back(std::move(child));
    return active;
  }
  [[nodiscard]] std::int32_t ActiveCount() const override { return list_->ActiveCount(); }
  [[nodiscard]] std::shared_ptr<IDbParent> Parent() const override { return list_->Parent(); }
  [[nodiscard]] std::vector<std::shared_ptr<IDbChild>> Active() const override { return list_->Active(); }
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<IDbChild>>> GetActive() override {
    return list_->GetActive();
  }
  [[nodiscard]] Platform::Task<> InsertAll() override { return list_->InsertAll(); }
  [[nodiscard]] Platform::Task<> UpdateFullCount() override { return list_->UpdateFullCount(); }
  void Register(bool onInsert) override { list_->Register(onInsert); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return list_->PermissionsID(); }
  void SetPermissionsID(std::optional<std::int64_t> value) override { list_->SetPermissionsID(value); }
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool fromDbList) override {
    return list_->GetPermissionsInfo(initialType, pid, fromDbList);
  }

 private:
  std::shared_ptr<DbList<T>> list_;
};

}  // namespace Kelvora::Client::Tables
