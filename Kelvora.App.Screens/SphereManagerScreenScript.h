// SphereManagerScreenScript: the administrator's editor of the sphere graph (scene SphereManager).
// The selector lists "New Sphere" and then every sphere reachable from the primary spheres, depth
// first (primaries by id, children by category, then name; a sphere under two parents is listed
// under each). Selecting a sphere fills the form; each edit of an existing sphere is written at
// once into its registered row (and so reaches the service and, through the sphere manager, the
// graph file). "New Sphere" edits an unregistered row until the add button inserts it with its
// parent edges and saves the graph. The arrow keys step through the selector (wrapping) while no
// text field of the form has focus. Each existing sphere can carry one hashtag (SetHashtag).
//
//   Arguments: none. Return data: none.
//
// Only a member in admin mode may edit: for anyone else the form stays hidden and the screen goes
// back. A parent that is the sphere itself or one of its descendants is refused (the edge would
// close a cycle); a cycle already in the data is listed once per path. Weights are finite,
// non-negative numbers written with ".".
// Thread rule: main thread only. Ownership: a component of the scene's root; handlers hold the
// screen weakly and the subscriptions end in OnDestroy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Kelvora.App/Data/SphereGraph.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/KVToggle.h"
#include "Kelvora.App/UI/MultiSphereDropdown.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class SphereManagerScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  using SpherePtr = std::shared_ptr<Client::Tables::DbSphereMaster>;

  static constexpr const char* NewSphereOption = "New Sphere";
  static constexpr const char* AddHashtagFormat = "Add new hashtag \"{0}\"?";
  static constexpr const char* HashtagIDFormat = "HashtagID: {0}";

  // Scene references.
  std::shared_ptr<UI::KVDropdown> sphereDropdown;
  std::shared_ptr<Platform::Button> sphereIconButton;
  std::shared_ptr<UI::KVDropdown> categoryDropdown;
  std::shared_ptr<UI::MultiSphereDropdown> parentsDropdown;
  std::shared_ptr<UI::KVDropdown> weightParentDropdown;
  std::shared_ptr<UI::KVInputField> nameField;
  std::shared_ptr<UI::KVInputField> weightField;
  std::shared_ptr<UI::KVInputField> shortDescField;
  std::shared_ptr<UI::KVInputField> longDescField;
  std::shared_ptr<UI::KVInputField> urlField;
  std::shared_ptr<UI::KVToggle> activeToggle;
  std::shared_ptr<Platform::Button> addSphereButton;
  std::shared_ptr<UI::KVInputField> hashtagField;
  std::shared_ptr<UI::KVText> confirmAddHashtagText;
  std::shared_ptr<Platform::Button> confirmAddHashtagButton;
  std::shared_ptr<Platform::Button> cancelAddHashtagButton;
  std::shared_ptr<Platform::Button> editHashtagButton;
  // The rows of the form that are shown and hidden, and the form itself.
  std::shared_ptr<Platform::GameObject> form;
  std::shared_ptr<Platform::GameObject> parentsRow;
  std::shared_ptr<Platform::GameObject> weightParentRow;
  std::shared_ptr<Platform::GameObject> weightRow;
  std::shared_ptr<Platform::GameObject> hashtagRow;
  std::shared_ptr<Platform::GameObject> confirmAddHashtagPanel;

  // State.
  std::vector<SpherePtr> spheres;  // option i + 1 of the selector shows spheres[i]
  int currIndex = -1;
  bool isNewSphere = false;
  bool update = true;
  std::vector<SpherePtr> parentSphereOptions;
  std::map<std::int64_t, float> newSphereWeights;
  std::shared_ptr<Data::SphereGraph> graph;

  [[nodiscard]] SpherePtr CurrSphere() const;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  [[nodiscard]] Platform::Task<> SetSphere(int index);
  [[nodiscard]] Platform::Task<> AddSphere();
  [[nodiscard]] Platform::Task<> ResetWeightDropdown(bool resetSelected);
  void ValidateEntry(bool value);
  [[nodiscard]] Platform::Task<> SetIcons();

  // Moves the sphere from its old hashtag to the tag named value (lower-cased; empty or none
  // clears it). An old tag row that is missing or inactive is skipped with a warning.
  [[nodiscard]] static Platform::Task<> SetHashtag(SpherePtr sphere, std::optional<std::string> value);

  // The weight text rule: a finite, non-negative decimal number with "." (whole text).
  [[nodiscard]] static std::optional<float> ParseWeight(const std::string& text);
  // The name rule for the current sphere (see the .cpp).
  [[nodiscard]] bool NameValid(const std::string& text) const;
  // Whether the sphere is id or one of its descendants in the graph.
  [[nodiscard]] bool IsSelfOrDescendant(std::int64_t candidate, std::int64_t id) const;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void AddExistingSphere(const SpherePtr& sphere, std::vector<std::int64_t>& path);
  void OnParentToggled(int index);
  [[nodiscard]] Platform::Task<> ToggleParent(int index);
  void ShowWeight(int option);
  void WriteWeight(const std::string& text);
  void Rename(const std::string& text);
  [[nodiscard]] Platform::Task<> SetIcon();
  [[nodiscard]] Platform::Task<> ShowHashtag();
  [[nodiscard]] Platform::Task<> HashtagTyped(std::string text);
  [[nodiscard]] Platform::Task<> HashtagEntered(std::string value);
  [[nodiscard]] Platform::Task<> ConfirmHashtag();
  [[nodiscard]] Platform::Task<> CancelHashtag();
  [[nodiscard]] Platform::Task<> EditHashtag();
  // Replaces the selector options of every listed position of the sphere.
  void RelabelSphere(const SpherePtr& sphere, const std::optional<std::string>& text,
                     const std::shared_ptr<Platform::Sprite>& image, bool setImage);
  [[nodiscard]] std::shared_ptr<Data::SphereNode> NodeOf(std::int64_t id) const;
  [[nodiscard]] std::shared_ptr<SphereManagerScreenScript> Self();

  bool refusedParent_ = false;  // the last parent chosen was refused
  int hashtagTurn_ = 0;          // counts the hashtag checks started; only the latest one applies
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens
