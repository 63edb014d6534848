// LCTwoScreenScript: suggesting that two people connect (scene LCTwo). Two slots hold the two
// people (found members, opened one at a time on LCTwoProfile and returned from there, or
// contacts invited by address through the LCTwoInviteScript beside it); the member chooses the
// suggestion's spheres and sends it once the status line allows.
//
//   Arguments: the search screen's three (unsent suggestion, tiles, search text); 3: int64, a
//              member-role id chosen on LCTwoProfile (the next free slot; with both slots
//              filled it replaces suggestee 2).
//   Return data: the search screen's three.
//
// The status line and the send button follow the first rule that applies: a slot is empty;
// the spheres are incomplete; the two members are already connected in every chosen sphere;
// the signed-in member already suggested these two; else sending is allowed. The check runs
// on loading, on every spheres change and after every slot change; it waits for a running
// lookup of the two members' connection spheres, so it never judges a pair by the previous
// pair's spheres, and of overlapping checks only the last one started writes.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Kelvora.App.Screens/LC/LCSearchInviteScreenScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/PersonIcons/SelectedForConnectionIconScript.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"

namespace Kelvora::App::Screens::LC {

class LCTwoScreenScript final : public LCSearchInviteScreenScript<Client::Tables::DbSuggestedConnectionsMaster> {
 public:
  using SlotPtr = std::shared_ptr<UI::PersonIcons::SelectedForConnectionIconScript>;

  static constexpr const char* SelectTwoText = "Select two people to connect";
  static constexpr const char* IncompleteText = "Complete all required fields";
  static constexpr const char* ConnectedFormat = "{0} and {1} are already connected in all selected spheres";
  static constexpr const char* SuggestedFormat = "You have already suggested that {0} connect with {1}.";

  // Scene objects.
  std::shared_ptr<UI::KVText> infoText;
  std::array<SlotPtr, 2> selectedIcons;

  // The spheres in which the two suggestees are connected already; none unless both slots hold
  // members who are connected.
  std::optional<std::vector<std::int64_t>> existingConnectionSpheres;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  [[nodiscard]] ConnectionPtr CreateConnection() override;
  void SetUpMemberIcon(MemberIconPtr icon) override;
  [[nodiscard]] bool GetInteractable(const UI::PersonIcons::PersonIconScript& icon) override;
  // Not the suggester, nor anyone already in a slot.
  [[nodiscard]] bool ShouldCreateIcon(const Data::IMemberRole& role) override;
  void OnOptionsChanged(bool complete) override;

  [[nodiscard]] const std::array<SlotPtr, 2>& SelectedIcons() const noexcept { return selectedIcons; }
  // The entry check: writes the status line and the send button.
  [[nodiscard]] Platform::Task<> UpdateEntryValid();

 protected:
  void OnDestroy() override;

 private:
  void OnSlotClicked(std::size_t slot);
  void OnSlotChanged();
  static Platform::Task<> LookUpSpheres(std::weak_ptr<LCTwoScreenScript> self, std::uint64_t generation);
  static Platform::Task<> Send(std::weak_ptr<LCTwoScreenScript> self);
  void ShowEntry(const std::string& status, bool sendable);
  [[nodiscard]] std::weak_ptr<LCTwoScreenScript> Self() {
    return std::static_pointer_cast<LCTwoScreenScript>(shared_from_this());
  }

  std::optional<Platform::Task<>> sphereLookup_;  // the lookup of the current pair, while one runs
  std::uint64_t lookupGeneration_ = 0;
  std::uint64_t checkGeneration_ = 0;
};

}  // namespace Kelvora::App::Screens::LC
