// LWProjectNeedScreenScript: the needs of one project, one at a time (scene LWProjectNeed). The
// drop-down lists the project's active need links the member may view, as "Need 1" for the link
// numbered 0, and, with Add on the project's needs, ends with the create option, which shows the
// empty form of a new need (the project's reason, rating and spheres, the details bar open) until
// the create button stores it with its own copy of the project's needs permission set.
//
//   Arguments: [project, optional need number (LastOption: the last option)].
//   Return data: [project, the shown need's number (LastOption for the create option)].
//
// A need number picks the option of the link with that number (none: the first option), so a
// need row of the project screen opens its own need also after an earlier one was deactivated.
// The create button shows only for a new need with a valid headline, complete spheres and an
// active-until date; a cancelled pick changes nothing. Edits of a stored need are sent at once,
// those of a new one stay in memory until it is created. With no need listed and no Add the
// screen stays empty and read-only.
// Thread rule: main thread only. Ownership: a component of the scene's root; handlers hold the
// screen weakly and the subscriptions and scene references end in OnDestroy.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDisplayBaseScreenScript.h"
#include "Kelvora.App/UI/DateCellButtonScript.h"
#include "Kelvora.App/UI/ItemsCellButtonScript.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/PhotoItemScript.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbProjectNeeds.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

class LWProjectNeedScreenScript final : public LWDisplayBaseScreenScript {
 public:
  using LinkPtr = std::shared_ptr<Client::Tables::DbProjectNeeds>;
  using NeedPtr = std::shared_ptr<Client::Tables::DbNeedMaster>;
  // Item 1 asking for the last option.
  static constexpr std::int32_t LastOption = 2147483647;

  // Scene references.
  std::shared_ptr<Platform::Button> projectButton;  // its text child shows the project's name
  std::shared_ptr<UI::KVDropdown> needDropdown;     // with a FieldScript: Value1 is the create option
  std::shared_ptr<UI::KVInputField> headlineField;
  std::shared_ptr<UI::KVInputField> shortDescField;
  std::shared_ptr<UI::KVInputField> longDescField;
  std::shared_ptr<UI::DateCellButtonScript> activeUntilCell;
  std::shared_ptr<UI::OpenableBarScript> detailsBar;
  std::shared_ptr<Platform::Button> createButton;
  std::shared_ptr<UI::ItemsCellButtonScript> photosCountCell;
  std::shared_ptr<UI::LW::PhotoItemScript> photosDisplay;
  std::shared_ptr<Platform::Button> longDescCell;
  std::shared_ptr<Platform::GameObject> longDescDisplay;
  std::vector<std::shared_ptr<Platform::GameObject>> cells;  // shown only for a stored need

  // True while the create option is selected and a new need is entered.
  bool isNew = false;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Stores the new need and its link and shows it as stored; failures reach the caller (the
  // create button's handler) and leave the form as it was (a need stored before its link failed
  // stays on the service without it).
  [[nodiscard]] Platform::Task<> Create();

  [[nodiscard]] const std::vector<LinkPtr>& ProjectNeeds() const noexcept { return projectNeeds_; }
  [[nodiscard]] const LinkPtr& CurrentProjectNeed() const noexcept { return currentProjectNeed_; }
  [[nodiscard]] const NeedPtr& CurrentNeed() const noexcept { return currentNeed_; }
  // The need number of the selected option; LastOption for the create option.
  [[nodiscard]] std::int32_t ShownNumber() const;
  // The option of need number `number` (see the banner).
  [[nodiscard]] int OptionOfNumber(std::int32_t number) const;

 protected:
  void OnDestroy() override;

 private:
  using Self = std::weak_ptr<LWProjectNeedScreenScript>;
  [[nodiscard]] Self Weak();

  // Shows the need of the selected option (or the empty form of a new one).
  [[nodiscard]] Platform::Task<> ShowNeed();
  void ShowEmpty();
  // Also makes the need the sphere picker's data (the picker is bound on the first call).
  void SetCurrentNeed(NeedPtr need);
  void UpdateCreateButton(bool value);
  void ShowLongDesc();
  [[nodiscard]] Platform::Task<> AddPhoto();
  void OpenPhotos();
  void OnNeedPicked();
  void OnCreateClicked();
  [[nodiscard]] Platform::Task<> CreateSteps();

  std::shared_ptr<UI::SpheresPickerScript> spheres_;
  std::vector<LinkPtr> projectNeeds_;
  LinkPtr currentProjectNeed_;
  NeedPtr currentNeed_;
  bool hasCreateOption_ = false;
  bool pickerBound_ = false;
  bool creating_ = false;
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LW
