// The add-image button of the rich-text controls against the test service: the photo manager
// over a fake store, the system-images member seeded; a picked picture becomes a photo row of
// that member, a JPG upload and an image tag in the text at the recorded selection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Kelvora.App/UI/RichTextControlsScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Engine/SpriteAsset.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/Fakes/FakeStorageClient.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::KelvoraClient;
using Client::Tables::DbMemberRoleMaster;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr std::int32_t kSystemImagesMember = 68;

class RichTextService : public WidgetTest {
 protected:
  RichTextService() {
    DevService::Testing::DevServiceEnvironment::Instance().Reset();
    (void)Settings::MaintenanceActive();
    services.remoteSettings->SetServiceValues({{"LatestVersion-Android", std::string("1.0")},
                                               {"MinVersion-Android", std::string("1.0")},
                                               {"SystemImagesMember-1.0", std::int64_t{kSystemImagesMember}}});
    services.remoteSettings->Deliver(true);
    driver.RunUntilIdle();
    // The system-images member's role, written by the app's client and answered by the member slot.
    auto role = DbMemberRoleMaster::Create(*client, DbMemberRoleMaster::CreateID(kSystemImagesMember, 0),
                                           DbStatusMasterKeys::Active);
    role->SetPermissionsID(5);
    Pump(client->Insert(role));
    members->roles[role->MemberRoleID()] = role;
    // The shell's slots again, with the real photo manager in place of the fake.
    AppManager::Reset();
    AppManager::SetScreens(screens);
    AppManager::SetPopups(popupManager);
    AppManager::SetEmails(emails);
    AppManager::SetDatabase(database);
    AppManager::SetMembers(members);
    AppManager::SetPhotos(manager);
    AppManager::SetSpheres(spheres);
    AppManager::SetProjects(projects);
    Pump(manager->Load());
  }
  static std::string BaseUrl() { return DevService::Testing::DevServiceEnvironment::Instance().BaseUrl(); }

  template <typename T>
  T Pump(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, 100'000'000, std::chrono::seconds(30));
    return task.Result();
  }
  // Picks a picture of that size in the gallery and confirms it in the upload popup.
  void AnswerPick(int width, int height) {
    driver.RunUntil([&] { return services.nativeDialogs->PendingPicks() > 0; });
    services.nativeDialogs->CompletePick(std::make_shared<Platform::Texture>(width, height));
    std::shared_ptr<UI::Popups::UploadPopupScript> upload;
    driver.RunUntil([&] {
      for (const auto& popup : UI::Popups::PopupBaseScript::CurrentPopups())
        if (auto found = std::dynamic_pointer_cast<UI::Popups::UploadPopupScript>(popup)) upload = found;
      return upload != nullptr;
    });
    upload->OnConfirmClicked();
  }

  std::shared_ptr<KelvoraClient> client = std::make_shared<KelvoraClient>(BaseUrl());
  std::shared_ptr<Platform::FakeStorageClient> storage = std::make_shared<Platform::FakeStorageClient>();
  std::shared_ptr<AppManager::PhotoManager> manager = std::make_shared<AppManager::PhotoManager>(storage);
};

TEST_F(RichTextService, APickedPictureBecomesASystemImageAndItsTagReplacesTheSelection) {
  members->adminMode = true;
  Row("Notes", {{"maxCharacters", 1000}});
  const auto field = Field("Notes", 1, {.addRichTextControls = true, .richText = true});
  field->SetText("see this picture");
  const auto strip = field->Owner()->GetComponentInChildren<UI::RichTextControlsScript>(true);
  driver.Step(2);
  ASSERT_TRUE(strip->addImageButton->Owner()->ActiveSelf());
  field->Select();
  field->SetSelection(4, 8);  // "this"
  driver.Click(strip->addImageButton->Owner()->Path());
  AnswerPick(40, 30);
  driver.RunUntil([&] { return field->Text() != "see this picture"; }, 100'000'000, std::chrono::seconds(30));

  // One active row of the system-images member on the service, stored as JPG under its path
  // (read once the app's client has written the parent's counter, which it writes after the row).
  EXPECT_TRUE(Pump(client->WaitUntilFinished()).empty());
  KelvoraClient reader(BaseUrl());
  const auto role = Pump(reader.GetRow<DbMemberRoleMaster>(DbMemberRoleMaster::CreateID(kSystemImagesMember, 0)));
  const auto rows = Pump(role->MemberPhotosList()->TypedGetActive());
  ASSERT_EQ(rows.size(), 1U);
  const auto path = Extensions::GetPath(*rows[0], Data::PhotoType::Jpg);
  ASSERT_EQ(storage->PostedObjects().size(), 1U);
  EXPECT_EQ(storage->PostedObjects()[0].Key, path);
  EXPECT_EQ(storage->PostedObjects()[0].ContentType, "image/jpeg");
  EXPECT_TRUE(Platform::TextSprites::Find(Platform::TextSprites::HashCode(path)));
  EXPECT_EQ(field->Text(), "see <size=600%><sprite=\"" + path + "\" index=0></size> picture");
  EXPECT_TRUE(field->IsFocused());
  driver.RunUntil([&] { return !popupManager->IsLoading(); });
  EXPECT_THAT(Failures(), ::testing::IsEmpty());
}

TEST_F(RichTextService, AFailedUploadEndsTheAddBeforeTheTextChanges) {
  members->adminMode = true;
  Row("Notes", {{"maxCharacters", 1000}});
  const auto field = Field("Notes", 1, {.addRichTextControls = true, .richText = true});
  field->SetText("ab");
  const auto strip = field->Owner()->GetComponentInChildren<UI::RichTextControlsScript>(true);
  driver.Step(2);
  field->Select();
  field->SetCaretPosition(1);
  storage->FailNext(std::make_exception_ptr(std::runtime_error("the store is down")));
  auto adding = strip->OnAddImageClicked();
  AnswerPick(8, 8);
  driver.RunUntil([&] { return adding.IsCompleted(); }, 100'000'000, std::chrono::seconds(30));
  EXPECT_TRUE(adding.Exception());
  EXPECT_EQ(field->Text(), "ab");
}

}  // namespace
}  // namespace Kelvora::App::Testing
