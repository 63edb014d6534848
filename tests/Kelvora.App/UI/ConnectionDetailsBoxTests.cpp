// The connection details box: not connected without an active row, the sphere texts in list
// order, the member's name shown as typed, the button enabled only for a text cut at its
// rectangle (one popup per click, also after a second Initialize), and a failed sphere text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Text.h"
#include "tests/Kelvora.App/UI/SphereFormTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kAnn = UI::KVText::Literal("Ann <b>Lee");

class ConnectionDetailsBox : public SphereFormTest {
 protected:
  ConnectionDetailsBox() {
    role = Client::DbRow::Create<Client::Tables::DbMemberRoleMaster>(S::Active);
    role->SetFirstName("Ann <b>Lee");
  }

  Data::ConnectionStatusData Connected(S status, const Ids& sphereIDs) {
    Data::ConnectionStatusData data;
    data.DbConnection = Client::DbRow::Create<Client::Tables::DbMemberConnections>(status);
    data.DbConnection->SphereConnectionList()->SetItems(sphereIDs);
    return data;
  }
  // Steps frames until the box's Initialize has ended; rethrows its failure.
  void Initialize(const Data::ConnectionStatusData& data) {
    const auto task = box->Initialize(role, data);
    driver.RunUntil([&] { return task.IsCompleted(); });
    task.Result();
  }
  // The box's source text (the name inside its literal span).
  std::string Shown() const { return driver.ReadText("Canvas/ConnectionDetails"); }
  std::vector<std::shared_ptr<UI::Popups::MessagePopupScript>> Messages() const {
    std::vector<std::shared_ptr<UI::Popups::MessagePopupScript>> open;
    for (const auto& popup : UI::Popups::PopupBaseScript::CurrentPopups())
      if (auto message = std::dynamic_pointer_cast<UI::Popups::MessagePopupScript>(popup)) open.push_back(message);
    return open;
  }

  std::shared_ptr<Client::Tables::DbMemberRoleMaster> role;
  std::shared_ptr<UI::ConnectionDetailsBoxScript> box = UI::BuildConnectionDetailsBox(canvas, {0, 0.8f}, {1, 0.9f});
};

TEST_F(ConnectionDetailsBox, SaysWhetherAndWhereTheMemberIsConnected) {
  struct Case {
    const char* name;
    std::optional<S> status;
    Ids spheres;
    std::string text;
  };
  const Case cases[] = {
      {"no row", std::nullopt, {}, "You are not connected to " + kAnn + " yet"},
      {"a pending row", S::Pending, {kArts}, "You are not connected to " + kAnn + " yet"},
      {"active, no spheres", S::Active, {}, "You are connected to " + kAnn + " in:\n"},
      {"active, in list order", S::Active, {kPainting, 999, kArts}, "You are connected to " + kAnn + " in:\nPainting, Arts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = c.status ? Connected(*c.status, c.spheres) : Data::ConnectionStatusData{};
    Initialize(data);
    EXPECT_EQ(Shown(), c.text);
    EXPECT_THAT(Platform::Text::StripTags(Shown()), HasSubstr("Ann <b>Lee")) << "the name's tag is shown as typed";
    driver.Step(2);
    EXPECT_FALSE(box->GetComponent<Platform::Button>()->Interactable()) << "a text that fits";
  }
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("999")));
}

TEST_F(ConnectionDetailsBox, OnlyACutTextEnablesTheButtonWhosePopupShowsItWhole) {
  Ids many;
  for (int i = 0; i < 40; ++i) {
    Sphere(100 + i, "Sphere number " + std::to_string(i));
    many.push_back(100 + i);
  }
  Initialize(Connected(S::Active, many));
  const auto button = box->GetComponent<Platform::Button>();
  EXPECT_FALSE(button->Interactable()) << "decided one frame later";
  driver.Step(2);
  EXPECT_TRUE(box->GetComponentInChildren<UI::KVText>()->IsTruncated());
  ASSERT_TRUE(button->Interactable());

  // Initialised again with the same long text: still one popup per click.
  Initialize(Connected(S::Active, many));
  driver.Step(2);
  driver.Click("Canvas/ConnectionDetails");
  driver.RunUntilIdle();
  const auto open = Messages();
  ASSERT_EQ(open.size(), 1U);
  EXPECT_EQ(open[0]->Title(), "Spheres Connected with " + kAnn);
  EXPECT_THAT(open[0]->Message(), HasSubstr("Sphere number 39"));
  EXPECT_EQ(open[0]->Message(), box->GetComponentInChildren<UI::KVText>()->GetText());
}

TEST_F(ConnectionDetailsBox, AFailedSphereTextFailsInitialize) {
  // The sphere's hashtag row cannot be read: the service answers with an error.
  const auto transport = std::make_shared<Client::Testing::FakeTransport>();
  transport->SetResponder([](const Client::HttpRequest&) -> std::optional<Client::HttpResponse> {
    return Client::HttpResponse{500, "down"};
  });
  database->client = std::make_shared<Client::KelvoraClient>(transport);
  spheres->rows.at(kArts)->SetHashtag(77);
  EXPECT_ANY_THROW(Initialize(Connected(S::Active, {kArts})));
  EXPECT_EQ(Shown(), "") << "nothing shown for a failed text";
}

}  // namespace
}  // namespace Kelvora::App::Testing
