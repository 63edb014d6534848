// The catalogue's starting data on the test service: the first run writes it so that the app
// finds every screen's feature and fields (the app feature at key 1), a second run only reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "Kelvora.App.Screens/Catalogue/CatalogueLoader.h"
#include "Kelvora.App.Screens/Catalogue/ProjectDefaultsSeed.h"
#include "Kelvora.App/Data/ProjectDefaults.h"
#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App.Screens/ScreenRegistry.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/Fakes/FakeStorageClient.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Integration/RecordingTransport.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

// Runs each seeding step of the catalogue against the test service, reads the rows back with a
// client of its own, and then repeats the step to show that nothing is written twice. Each repeat
// is judged by what it reports as well as by its effects, mostly through a transport that records
// the requests sent. The tests rely on starting without seeded rows: the first expects no row to
// be kept, and the last expects the project defaults to fail until the catalogue has been loaded.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

using Client::ServiceTesting::RecordingTransport;
using Client::ServiceTesting::Wait;

class CatalogueSeed : public ManagerServiceTest {};

TEST_F(CatalogueSeed, TheFirstRunWritesWhatTheScreensReadAndASecondRunOnlyReads) {
  const auto first = Wait(Screens::LoadCatalogue(std::make_shared<Client::KelvoraClient>(BaseUrl())));
  EXPECT_GT(first.inserted, 0);
  // Nothing may count as kept here, which also shows that the service held none of these rows
  // before the run.
  EXPECT_EQ(first.kept, 0);

  // The app's own reading of the catalogue finds the app feature and each built screen's rows.
  auto database = NewStart();
  Wait(database->UpdateCaches());
  EXPECT_EQ(Wait(database->GetFeature(ScreenName::SignIn))->Name(), "SignIn");
  EXPECT_EQ(Wait(database->GetField(ScreenName::SignIn, "Header"))->Value1(), "Sign In");
  const auto email = Wait(database->GetField(ScreenName::SignIn, "email Field"));
  EXPECT_THAT(email->JsonValue().value_or(""), ::testing::HasSubstr("NoneExistsAlert"));
  // GetField reports a missing row by throwing, so the absence of an exception is the whole check,
  // and the screen's name is printed for the one that fails.
  for (const auto screen : Screens::BuiltScreens())
    EXPECT_NO_THROW(Wait(database->GetField(screen, "Header"))) << Platform::ToString(screen);
  EXPECT_EQ(Wait(database->GetAppField("About"))->Value1(), "About Kelvora");  // the main menu's about box
  Client::KelvoraClient reader(BaseUrl());
  EXPECT_EQ(Wait(reader.GetRow<Client::Tables::DbFeatureMaster>(1))->Name(), "Kelvora");
  EXPECT_EQ(Wait(reader.GetRow<Client::Tables::DbMembershipTypes>(99))->Name(), "Kelvora Admin Level 0");

  // The recorder is created after the first run and used by the second alone, so the inserts made
  // above do not appear in its list.
  auto transport = std::make_shared<RecordingTransport>(BaseUrl());
  const auto second = Wait(Screens::LoadCatalogue(std::make_shared<Client::KelvoraClient>(transport)));
  EXPECT_EQ(second.inserted, 0);
  // Each row inserted by the first run has to be found again; a row that was skipped or counted
  // twice would make the two numbers differ.
  EXPECT_EQ(second.kept, first.inserted);
  const auto requests = transport->Requests();
  // One search for each of the four tables is enough, however many rows they hold. Looking rows up
  // one at a time would raise this number.
  EXPECT_EQ(requests.size(), 4U);  // features, fields, membership types, relationship categories
  for (const auto& request : requests) EXPECT_EQ(request.Path, "search");
}

TEST_F(CatalogueSeed, TheSystemImagesMemberGetsItsRoleAndTheDefaultPhotoWithItsPictureOnce) {
  constexpr std::int32_t member = 999999;
  // The role's key is computed from the member and role number 0, so the test can look the role up
  // without the seed having to return its key.
  const auto roleID = Client::Tables::DbMemberRoleMaster::CreateID(member, 0);
  auto storage = std::make_shared<Platform::FakeStorageClient>();
  const auto first =
      Wait(Screens::SeedSystemImages(std::make_shared<Client::KelvoraClient>(BaseUrl()), storage, "photos", member));
  EXPECT_TRUE(first.roleWritten && first.photoWritten && first.pictureWritten);

  // Another client reads the role with photo row 1 as its profile photo, in its photo list.
  Client::KelvoraClient reader(BaseUrl());
  const auto role = Wait(reader.GetRow<Client::Tables::DbMemberRoleMaster>(roleID));
  EXPECT_EQ(role->MemberPhotoID(), Screens::DefaultPhotoID);
  const auto photo = Wait(reader.GetRow<Client::Tables::DbMemberPhotos>(Screens::DefaultPhotoID));
  EXPECT_EQ(photo->ParentID(), roleID);
  EXPECT_EQ(photo->PhotoAlbum(), "System");
  // Its picture is in the store under the row's path, a JPEG the app decodes.
  const auto posted = storage->PostedObjects();
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].Key, photo->GetPath(".jpg"));
  EXPECT_EQ(posted[0].Bucket, "photos");
  // The texture starts at 1 by 1, so the width of 256 checked below can come only from the decoded
  // picture.
  Platform::Texture picture(1, 1);
  EXPECT_TRUE(picture.LoadImage(std::vector<std::uint8_t>(posted[0].Bytes.begin(), posted[0].Bytes.end())));
  EXPECT_EQ(picture.Width(), 256);

  // A second run finds all three and writes nothing.
  auto transport = std::make_shared<RecordingTransport>(BaseUrl());
  // The second run gets the same fake store, because that is where it has to find the picture from
  // the first run. A new store would be empty.
  const auto second =
      Wait(Screens::SeedSystemImages(std::make_shared<Client::KelvoraClient>(transport), storage, "photos", member));
  EXPECT_FALSE(second.roleWritten || second.photoWritten || second.pictureWritten);
  EXPECT_EQ(storage->PostCount(), 1);
  for (const auto& request : transport->Requests()) EXPECT_FALSE(request.FreshConnection) << request.Path;  // no insert
  for (const auto& request : transport->Requests()) EXPECT_NE(request.Method, "PATCH") << request.Path;
}

TEST_F(CatalogueSeed, ProjectDefaultsNameTheOwnersRoleAndFourTemplateSetsOnce) {
  const auto client = std::make_shared<Client::KelvoraClient>(BaseUrl());
  // The order matters: the defaults are kept in a field of the creation screen, which exists only
  // after LoadCatalogue has run on the next line.
  EXPECT_THROW(Wait(Screens::SeedProjectDefaults(client)), Platform::InvalidOperationException) << "no catalogue yet";
  Wait(Screens::LoadCatalogue(client));
  const auto first = Wait(Screens::SeedProjectDefaults(client));
  EXPECT_TRUE(first.written);

  // The creation screen's field, as the app reads it, names them.
  auto database = NewStart();
  Wait(database->UpdateCaches());
  const auto field = Wait(database->GetField(ScreenName::LWCreateProject, "project Defaults"));
  const auto defaults = field->GetJsonValue<Data::ProjectDefaults>();
  Client::KelvoraClient reader(BaseUrl());
  const auto role = Wait(reader.GetRow<Client::Tables::DbRoleMaster>(defaults.OwnerRoleID()));
  EXPECT_EQ(role->Name(), "Project Owner");
  EXPECT_THAT(role->CategoryList()->Snapshot(),
              ::testing::ElementsAre(static_cast<std::int32_t>(Client::Tables::DbRelationReputationCategories::Keys::Projects)));
  const std::vector<std::optional<std::int64_t>> sets{defaults.ProjectPermissionsID(), defaults.TaskPermissionsID(),
                                                      defaults.ActivityPermissionsID(), defaults.DocsPermissionsID()};
  // The set drops repeated keys, so two templates sharing one permission set would leave three
  // entries instead of four.
  std::set<std::int64_t> distinct;
  for (const auto& id : sets) {
    // The check stops the test before the value is dereferenced, since any of the four keys may be
    // absent from the field's JSON.
    ASSERT_TRUE(id.has_value());
    distinct.insert(*id);
    const auto set = Wait(reader.GetRow<Client::Tables::DbPermissionsMaster>(*id));  // active sets only
    EXPECT_EQ(set->EveryoneFlags(), Client::PermissionsFlags::View);
  }
  EXPECT_EQ(distinct.size(), 4U) << "each template is a set of its own";

  // A second run reads the field and keeps it.
  auto transport = std::make_shared<RecordingTransport>(BaseUrl());
  const auto second = Wait(Screens::SeedProjectDefaults(std::make_shared<Client::KelvoraClient>(transport)));
  EXPECT_FALSE(second.written);
  // Even without writing, the second run returns the defaults, taken from the stored field, so the
  // key must equal that of the first run.
  EXPECT_EQ(second.defaults.ProjectPermissionsID(), defaults.ProjectPermissionsID());
  for (const auto& request : transport->Requests()) EXPECT_EQ(request.Path, "search");
}

}  // namespace
}  // namespace Kelvora::App::Testing
