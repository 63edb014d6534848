// LCSearchInviteScreenScript<T>: a connection screen's member search with the invitation panel
// (SearchInviteScript) on the same object: after every search the panel decides whether to
// offer inviting the searched address, and before every search its panels are hidden. T is the
// screen's pending-connection row class.
//
//   class LCSomeoneScreenScript final : public LCSearchInviteScreenScript<DbRequestedConnectionsMaster> { ... };
//
// The search "added results" only when the screen now holds more tiles than before it (the
// count before includes the unselected tiles the search removes), so a search that replaced
// three old tiles by two new ones still lets the panel check the address.
// Thread rule: main thread only. Ownership: a component of the scene's root; the panel is a
// sibling component of the same object.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "Kelvora.App.Screens/SearchInviteScript.h"
#include "Kelvora.App.Screens/SearchScreenBaseScript.h"

namespace Kelvora::App::Screens::LC {

template <typename T>
class LCSearchInviteScreenScript : public SearchScreenBaseScriptOf<T> {
  using Base = SearchScreenBaseScriptOf<T>;

 public:
  using typename Base::Rows;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    inviteScript_ = this->Owner()->template GetComponent<SearchInviteScript>();
    return Base::OnScreenLoaded(data);
  }

  [[nodiscard]] Platform::Task<Rows> SearchKelvora() override {
    const auto self = this->WeakSelf();
    const auto before = this->Icons().size();
    auto searching = Base::SearchKelvora();
    auto rows = co_await std::move(searching);
    std::optional<Platform::Task<>> checking;
    {
      const auto screen = self.lock();
      const auto invite = screen ? inviteScript_.lock() : nullptr;
      if (!invite) co_return rows;
      checking.emplace(invite->CheckInvite(this->Icons().size() > before, this->Search(), rows));
    }
    co_await std::move(*checking);
    co_return rows;
  }

  void ResetResults() override {
    if (const auto invite = inviteScript_.lock()) invite->ResetResults();
    Base::ResetResults();
  }

  [[nodiscard]] std::shared_ptr<SearchInviteScript> InviteScript() const { return inviteScript_.lock(); }

 private:
  std::weak_ptr<SearchInviteScript> inviteScript_;
};

}  // namespace Kelvora::App::Screens::LC
