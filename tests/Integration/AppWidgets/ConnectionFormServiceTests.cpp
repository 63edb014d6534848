// The connection data form and the connection details box against the test service: a small
// sphere graph (the primary spheres Arts and Business, with the children Painting and Finance)
// and hashtag rows written by another client and read through the real database and sphere
// managers; the form bound to a request being composed (not sent).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/ConnectionDataScript.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Text.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbSphereMaster;
using Category = Client::Tables::DbSphereCategories::Keys;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;

// Tests how hashtags and sphere rows drive two pieces of UI: the form that fills a connection
// request and the box that names a connection's spheres. The fixture writes field, sphere and
// hashtag rows, then updates the managers' caches, then signs in Ann and opens the profile screen;
// the steps depend on each other in that order. The form test follows typed text through
// validation into the request's sphere list, while the box test goes the other way, from a sphere
// list to display text.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Key of the membership type that the fixture inserts and gives to Ann's account.
constexpr std::int32_t kPerson = 71;

class ConnectionFormService : public SignInTest {
 protected:
  ConnectionFormService() : SignInTest(true, /*fakePhotos=*/true) {
    UI::RegisterFieldTemplates();
    // The limits are static and outlive a fixture object, so they are cleared here and again in
    // the destructor; otherwise the 5 and 200 checked in the first test could be left over from an
    // earlier one.
    Settings::PendConnectionLimits() = {};
    InsertMembershipType(kPerson, "Person", false);
    // Feature row 900 lists fields 901 and 902, and both field rows point back to 900, so the keys
    // have to be changed together.
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (900, 'MyProfile', 5, '', 0, '{901,902}', now() AT TIME ZONE 'UTC', 1)");
    // The limits 5 and 200 and the InvalidAlert text come back in the first test's checks. The $j$
    // quoting lets the JSON keep its double quotes without SQL escapes.
    Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"lastupdated\", \"status\", "
        "\"mincharacters\", \"maxcharacters\", \"jsonvalue\") VALUES (901, 'Why Connect', '{900}', 0, "
        "now() AT TIME ZONE 'UTC', 1, 5, 200, $j${\"InvalidAlert\": \"Two main spheres\"}$j$)");
    Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"lastupdated\", \"status\", "
        "\"maxcharacters\", \"value2\") VALUES (902, 'Additional Details', '{900}', 0, now() AT TIME ZONE 'UTC', 1, "
        "300, 'More about you')");

    // The primary spheres come first because each child is created with its parent row.
    arts = InsertSphere("Arts", Category::Primary);
    business = InsertSphere("Business", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    finance = InsertSphere("Finance", Category::Standard, business);
    const auto artTag = InsertHashtag("#art", {arts->RowID()});
    InsertHashtag("#paint", {painting->RowID()});
    InsertHashtag("#money", {finance->RowID()});
    // Arts is the only sphere that is given a hashtag of its own. Painting is named in the list of
    // #paint but has no tag set, and the box test relies on that difference.
    arts->SetHashtag(artTag->RowID());
    // Pending writes must reach the service before the caches are updated from it, or the managers
    // could miss rows.
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());

    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());

    ann = NewMember("ann@example.org");
    // The membership type and first name are written, and the writer drained, before sign-in, so
    // that the app reads them from the service.
    ann.account->SetMembershipType(kPerson);
    ann.role->SetFirstName("Ann");
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    SignIn(ann.role);
    Open(ScreenName::MyProfile);
  }
  ~ConnectionFormService() override { Settings::PendConnectionLimits() = {}; }

  std::shared_ptr<Client::Tables::DbHashtagMaster> InsertHashtag(const std::string& name, std::vector<std::int64_t> ids) {
    auto row = Client::DbRow::Create<Client::Tables::DbHashtagMaster>(S::Active);
    row->SetName(name);
    row->SphereList()->SetItems(ids);
    // Waiting here means the row has been inserted before the caller uses its key, as SetHashtag
    // does with the key of #art.
    Client::ServiceTesting::Wait(writer.Insert(row));
    return row;
  }
  std::shared_ptr<Platform::GameObject> Canvas() {
    // Looked up on each call through the screen header, so a screen must already be open.
    return Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  }
  // The text typed and its edit ended; then frames until done holds (the lookups answered).
  void EndEdit(const UI::ConnectionDataScript& form, const std::string& text, const std::function<bool()>& done) {
    const auto path = form.whyConnectField->Owner()->Path();
    // The old text is cleared first, so a second edit replaces the first instead of adding to it.
    // The condition passed as done should be one that this edit brings about, since it alone ends
    // the wait early.
    form.whyConnectField->SetText("");
    driver.TypeText(path, text);
    driver.EndEdit(path);
    driver.RunUntil(done, kManyFrames, std::chrono::seconds(30));
  }

  Member ann;
  std::shared_ptr<DbSphereMaster> arts, business, painting, finance;
};

TEST_F(ConnectionFormService, TheWhyTextsHashtagsChooseTheSpheresOfTheRequest) {
  auto request = Client::DbRow::Create<Client::Tables::DbRequestedConnectionsMaster>(S::Sent);
  const auto form = UI::BuildConnectionDataForm(Canvas(), {0, 0.05f}, {1, 0.85f});
  form->Initialize(request);
  form->UpdateFieldsFromData();
  // The field's row arrives over several frames, and the limits checked below come from that row.
  driver.RunUntil([&] { return form->whyConnectField->DbField() != nullptr; }, kManyFrames);
  driver.Step(2);
  EXPECT_EQ(Settings::PendConnectionLimits().ShortMinChars, 5);
  EXPECT_EQ(Settings::PendConnectionLimits().ShortMaxChars, 200);

  // A child of each primary sphere: two primary spheres through their parents.
  EndEdit(*form, "we #paint and make #money", [&] { return !form->whyConnectField->IsValid(); });
  // #paint leads to Arts through Painting and #money leads to Business through Finance. Two
  // primary spheres make the text invalid, and the message shown is the InvalidAlert text of row
  // 901.
  EXPECT_FALSE(form->whyConnectField->IsValid());
  EXPECT_EQ(form->whyConnectField->message->text->GetText(), "Two main spheres");
  EXPECT_FALSE(form->Complete());

  // One hashtag gives two entries, the primary sphere and its child, hence the wait for a count of
  // 2.
  EndEdit(*form, "we both #paint a lot", [&] { return request->SphereList()->Count() == 2; });
  EXPECT_TRUE(form->whyConnectField->IsValid());
  EXPECT_EQ(form->sphereDropdown->Value(), 1);
  // Both dropdowns are locked while the hashtag decides the spheres.
  EXPECT_FALSE(form->sphereDropdown->Interactable());
  EXPECT_FALSE(form->subSphereDropdown->Interactable());
  // The order matters to this check: the primary sphere comes before its child.
  EXPECT_THAT(request->SphereList()->Snapshot(), ElementsAre(arts->RowID(), painting->RowID()));
  EXPECT_EQ(request->WhyConnect(), "we both #paint a lot");

  form->reasonDropdown->ChooseOption(1);
  // The option's position is not the stored key: choosing option 1 stores reason 9.
  EXPECT_EQ(request->Reason(), 9) << "Business";
  EXPECT_TRUE(form->Complete());
}

TEST_F(ConnectionFormService, TheBoxListsTheConnectionsSpheresByHashtagOrName) {
  const auto box = UI::BuildConnectionDetailsBox(Canvas(), {0, 0.8f}, {1, 0.9f});
  Data::ConnectionStatusData status;
  status.DbConnection = Client::DbRow::Create<Client::Tables::DbMemberConnections>(S::Active);
  // Painting is put before Arts on purpose, as the expected text keeps the order of this list.
  status.DbConnection->SphereConnectionList()->SetItems({painting->RowID(), arts->RowID()});
  const auto task = box->Initialize(ann.role, status);
  // The box finishes its work over frames, so the driver has to run them until the task completes.
  driver.RunUntil([&] { return task.IsCompleted(); }, kManyFrames);
  task.Result();
  // Painting has no hashtag set and appears by name, while Arts appears as #art. Markup tags are
  // stripped so that only the wording is compared.
  EXPECT_EQ(Platform::Text::StripTags(driver.ReadText(box->Owner()->Path())), "You are connected to Ann in:\nPainting, #art");
}

}  // namespace
}  // namespace Kelvora::App::Testing
