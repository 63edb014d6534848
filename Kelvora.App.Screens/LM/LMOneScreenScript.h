// LMOneScreenScript: proposing a meeting to a connected member (scene LMOne): date and time,
// place and spheres, sent as an e-mail to the invited member; nothing is stored.
//
//   Arguments: 0: ResultWithConnection of the invited role; 1: MeetConnection (both required).
//   Return data: the two.
//
// The meeting's time zone is the zone of the signed-in role's first active address, else the
// device's zone (also, with a warning, when that address names a zone row that is missing or
// inactive). The zone text ("Time zone: EST (Currently 3:04 PM)") is written at once and then
// every minute while the screen exists. A picked date and time keeps its clock time and takes
// the zone's current offset; a cleared date empties the meeting's. Only a valid end of edit of
// the place is written to the meeting. The send button's object shows while the spheres, the
// date and the place are all complete, the incomplete hint while they are not.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Kelvora.App.Screens/ConnectionProfileScreenScript.h"
#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/UI/DateAndTimeFieldScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LM {

class LMOneScreenScript final : public ConnectionProfileScreenScript<Data::MeetConnection> {
 public:
  static constexpr const char* TimeZoneFormat = "Time zone: {0} (Currently {1:t})";

  // Scene objects.
  std::shared_ptr<UI::DateAndTimeFieldScript> dateTimeField;
  std::shared_ptr<UI::KVText> timeZoneText;
  std::shared_ptr<UI::KVInputField> locationField;
  std::shared_ptr<UI::MemInfoFieldScript> taglineField;
  std::shared_ptr<Platform::Button> sendButton;
  std::shared_ptr<Platform::GameObject> fieldsIncomplete;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // The send button's object is shown exactly when the spheres, the date and the place are complete.
  void CheckComplete();

 protected:
  void OnDestroy() override;

 private:
  void OnDateChanged(const std::optional<Platform::DateTimeOffset>& value);
  void ShowTimeZone();
  static Platform::Task<std::shared_ptr<Client::Tables::DbTimeZoneMaster>> ReadTimeZone();
  static Platform::Task<> Send(std::weak_ptr<LMOneScreenScript> self);
  [[nodiscard]] std::weak_ptr<LMOneScreenScript> Self() {
    return std::static_pointer_cast<LMOneScreenScript>(shared_from_this());
  }

  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LM
