// Widgets against the test service: a signed-in member, the field rows of the profile screen
// seeded in the catalogue, visibility by membership and organisation flag, and a field's
// limits, placeholder and alerts from its row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/Credentials.h"
#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::HasSubstr;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr std::int32_t kPerson = 71;
constexpr std::int32_t kOrganisation = 72;

class WidgetService : public SignInTest {
 protected:
  WidgetService() {
    UI::RegisterFieldTemplates();
    InsertMembershipType(kPerson, "Person", false);
    InsertMembershipType(kOrganisation, "Organisation", true);
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (900, 'MyProfile', 5, '', 0, '{901,902,903,904,905}', "
        "now() AT TIME ZONE 'UTC', 1)");
    // Organisation only, person only, members of the organisation type only.
    Field(901, "Org Name", "\"isorgonly\", \"maxcharacters\"", "true, 40");
    Field(902, "Last Name", "\"isorgonly\", \"maxcharacters\"", "false, 40");
    Field(903, "Org Badge", "\"membershiptypelist\", \"maxcharacters\"", "'{" + std::to_string(kOrganisation) + "}', 40");
    Field(904, "Tag Line", "\"mincharacters\", \"maxcharacters\", \"value1\", \"jsonvalue\"",
          "3, 12, 'Say who you are', $j${\"MinAlert\": \"At least {0} characters\"}$j$");
    Field(905, "Notes", "\"mincharacters\", \"value1\"", "2, 'Anything else'");
    // The app feature with the description popup's app-wide fields and the menu's about entry.
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (1, 'App', 5, '', 0, '{906,907,908}', now() AT TIME ZONE 'UTC', 1)");
    for (const auto& [key, name] : {std::pair{906, "Short Desc"}, std::pair{907, "Long Desc"}, std::pair{908, "About"}})
      Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"lastupdated\", "
          "\"status\", \"maxcharacters\") VALUES (" + std::to_string(key) + ", '" + name +
          "', '{1}', 0, now() AT TIME ZONE 'UTC', 1, 400)");
    Run(database->UpdateCaches());  // the slot's manager loads the catalogue seeded above
    Run(members->UpdateCaches());
  }

  static void Field(std::int64_t key, const std::string& name, const std::string& columns, const std::string& values) {
    Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"lastupdated\", \"status\", " +
        columns + ") VALUES (" + std::to_string(key) + ", '" + name + "', '{900}', 0, now() AT TIME ZONE 'UTC', 1, " +
        values + ")");
  }
  // A member of that type, signed in, on the profile screen.
  void SignInAs(std::int32_t type) {
    auto member = NewMember("m" + std::to_string(type) + "@example.org");
    member.account->SetMembershipType(type);
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    SignIn(member.role);
    Open(ScreenName::MyProfile);
  }
  // A field on the shown screen's canvas; its visibility settled.
  std::shared_ptr<UI::KVInputField> Place(const std::string& name, int slot = 0) {
    const auto canvas = Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
    const float top = 0.8f - 0.1f * static_cast<float>(slot);
    auto field = UI::BuildInputField(name, canvas, {0, top - 0.1f}, {1, top});
    driver.RunUntil([&] { return field->DbField() != nullptr || !field->Owner()->ActiveSelf(); }, kManyFrames);
    driver.Step(2);
    return field;
  }
};

TEST_F(WidgetService, OrganisationAndPersonFieldsFollowTheSignedInMembership) {
  struct Case {
    std::int32_t type;
    bool orgName, lastName, orgBadge;
  };
  for (const Case c : {Case{kPerson, false, true, false}, Case{kOrganisation, true, false, true}}) {
    SignInAs(c.type);
    EXPECT_EQ(Place("OrgName", 0)->Owner()->ActiveSelf(), c.orgName) << c.type;
    EXPECT_EQ(Place("LastName", 1)->Owner()->ActiveSelf(), c.lastName) << c.type;
    EXPECT_EQ(Place("OrgBadge", 2)->Owner()->ActiveSelf(), c.orgBadge) << c.type;
    members->SignOut();
  }
  // Nobody signed in: nothing to compare with, so the objects stay as they were built.
  Open(ScreenName::MyProfile);
  ASSERT_FALSE(members->SignedIn());
  EXPECT_TRUE(Place("OrgName", 3)->Owner()->ActiveSelf());
  EXPECT_TRUE(Place("LastName", 4)->Owner()->ActiveSelf());
}

TEST_F(WidgetService, LimitsPlaceholderAndAlertsComeFromTheFieldRow) {
  SignInAs(kPerson);
  const auto tagLine = Place("TagLine");
  EXPECT_EQ(tagLine->CharacterLimit(), 12);
  EXPECT_EQ(tagLine->MinCharacters(), 3);
  EXPECT_EQ(std::dynamic_pointer_cast<UI::KVText>(tagLine->Placeholder())->GetText(), "Say who you are");
  driver.TypeText(tagLine->Owner()->Path(), "ab");
  EXPECT_FALSE(tagLine->IsValid());
  EXPECT_EQ(tagLine->message->text->GetText(), "At least 3 characters");

  // Without a maximum: no limit, one warning naming the field, and its minimum still applies.
  log.Clear();
  const auto notes = Place("Notes", 1);
  EXPECT_EQ(notes->CharacterLimit(), 0);
  EXPECT_EQ(notes->MinCharacters(), 2);
  EXPECT_EQ(std::dynamic_pointer_cast<UI::KVText>(notes->Placeholder())->GetText(), "Anything else");
  std::vector<std::string> unlimited;
  for (const auto& warning : log.Warnings())
    if (warning.find("maximum length") != std::string::npos) unlimited.push_back(warning);
  EXPECT_THAT(unlimited, ::testing::ElementsAre(HasSubstr("Notes")));
}

// A help text edited in its description popup: each valid end of edit is written to the
// service at once, an invalid one (over the row's limit is impossible, so under the field's
// minimum) writes nothing.
TEST_F(WidgetService, DescriptionEditsReachTheService) {
  SignInAs(kPerson);
  Sql("INSERT INTO \"hm2\" (\"rowid\", \"shortdesc\", \"longdesc\", \"lastupdated\", \"status\") VALUES "
      "(77, 'Old short', 'Old long', now() AT TIME ZONE 'UTC', 1)");
  const auto help = Run(database->Client()->GetRow<Client::Tables::DbHelpMaster>(77, true));
  const auto popup = AppManager::Popups()->Show<UI::Popups::DescPopupScript>();
  ASSERT_TRUE(popup->Initialize("Help", help, UI::Popups::EditRights::All));
  driver.RunUntil([&] { return popup->shortDescField->DbField() && popup->longDescField->DbField(); }, kManyFrames);
  popup->shortDescField->SetMinCharacters(2);
  EXPECT_EQ(popup->shortDescField->Text(), "Old short");

  popup->shortDescField->SetText("");
  driver.TypeText("DescPopup/ShortDesc", "x");
  driver.EndEdit("DescPopup/ShortDesc");
  popup->longDescField->SetText("");
  driver.TypeText("DescPopup/LongDesc", "A longer text");
  driver.EndEdit("DescPopup/LongDesc");
  (void)Run(database->Client()->WaitUntilFinished());

  Client::KelvoraClient reader{BaseUrl()};
  const auto stored = Client::ServiceTesting::Wait(reader.GetRow<Client::Tables::DbHelpMaster>(77, true));
  EXPECT_EQ(stored->ShortDesc(), "Old short") << "one character fails the minimum";
  EXPECT_EQ(stored->LongDesc(), "A longer text");
}

// Signing out from the menu: the remembered sign-in is gone, nobody is signed in, and Main shows.
TEST_F(WidgetService, SigningOutFromTheMenuLandsOnMainSignedOut) {
  const auto member = NewMember("out@example.org", "pass word");
  Run(members->SignIn("out@example.org", "pass word", true));
  Settle();
  Data::Credentials saved;
  ASSERT_TRUE(Data::Credentials::LoadSaved(saved));
  Open(ScreenName::LCHome);

  AppManager::Popups()->Show<UI::Popups::MenuPopupScript>()->Initialize();
  driver.Click("MenuPopup/SignOut");
  driver.RunUntil([&] { return Shown() == ScreenName::Main; }, kManyFrames);
  Settle();
  EXPECT_FALSE(members->SignedIn());
  EXPECT_FALSE(Data::Credentials::LoadSaved(saved));
  EXPECT_EQ(Platform::SceneManager::FindComponent<UI::Popups::MenuPopupScript>(), nullptr);
  EXPECT_TRUE(driver.LogMessages(Platform::LogKind::Exception).empty());
}

// A sphere drop-down over spheres, one tagged by a hashtag row of the service: the caption shows
// the hashtag read from the service and the other sphere's name.
TEST_F(WidgetService, ASphereDropdownCaptionShowsTheServiceHashtagAndTheName) {
  auto tag = Client::DbRow::Create<Client::Tables::DbHashtagMaster>(Client::DbStatusMasterKeys::Active);
  tag->SetName("#garden");
  Client::ServiceTesting::Wait(writer.Insert(tag));
  // The sphere rows as the sphere manager's cache holds them.
  auto sphere = [](std::int64_t id, const std::string& name, nlohmann::json hashtag) {
    return std::static_pointer_cast<Client::Tables::DbSphereMaster>(
        Client::RowType::Of<Client::Tables::DbSphereMaster>().Read(
            {{"rowID", id}, {"sphereCategory", 3}, {"name", name}, {"shortDesc", "s"}, {"eSRBRating", 0},
             {"color", "#123"}, {"lastUpdated", "2026-01-01T00:00:00"}, {"status", 1}, {"hashtag", hashtag}}));
  };
  const auto gardening = sphere(3, "Gardening", tag->RowID());
  const auto music = sphere(4, "Music", nullptr);
  auto canvas = Platform::GameObject::Create("Canvas");
  canvas->AddComponent<Platform::RectTransform>()->SetSizeDelta({480, 800});
  const auto dropdown =
      UI::BuildMultiRowDropdown<UI::MultiSphereDropdown>("SubSpheres", canvas, {0, 0.8f}, {1, 0.9f}, true);
  dropdown->SetOptions({music, gardening});
  dropdown->SelectPKey(gardening->RowID());
  dropdown->SelectPKey(music->RowID());
  EXPECT_TRUE(dropdown->IsValid());
  driver.RunUntil([&] { return dropdown->CaptionText()->GetText() == "Music #garden"; });
  EXPECT_EQ(dropdown->CaptionText()->GetText(), "Music #garden");
  EXPECT_TRUE(driver.LogMessages(Platform::LogKind::Exception).empty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
