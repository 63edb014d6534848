// The connection data form: the hashtag test choosing and locking the spheres (one table), two
// quick edits answered out of order, the reason drop-down, templates without the optional
// parts, the pending-connection limits taken once the why field's row arrived, and the
// additional-details popup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/ConnectionDataScript.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "tests/Kelvora.App/UI/SphereFormTest.h"

namespace Kelvora::App::Testing {
namespace {

using Reason = Client::Tables::DbRelationReputationCategories::Keys;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kWhy = "Canvas/ConnectionData/WhyConnect";

class ConnectionData : public SphereFormTest {
 protected:
  ConnectionData() {
    // The texts typed in these tests are longer than 5 characters, so validity turns on their
    // spheres and not on length. InvalidAlert is the text the field shows when they conflict.
    Row("Why Connect", {{"minCharacters", 5}, {"maxCharacters", 200}, {"jsonValue", R"({"InvalidAlert": "Two main spheres"})"}});
    Row("Additional Details", {{"maxCharacters", 300}, {"value2", "More about you"}});
  }

  // Builds a form, binds it to the fixture's connection and fills the controls from it. Values a
  // test wants shown must be set on the connection before this call, or followed by another
  // UpdateFieldsFromData.
  std::shared_ptr<UI::ConnectionDataScript> Form(UI::ConnectionFormParts parts = UI::ConnectionFormParts::All) {
    auto form = UI::BuildConnectionDataForm(canvas, {0, 0.1f}, {1, 0.9f}, parts);
    form->Initialize(connection);
    form->UpdateFieldsFromData();
    driver.Step();
    return form;
  }
  // The why text replaced and its edit ended, as a user's done key would.
  void EndEdit(const UI::ConnectionDataScript& form, const std::string& text) { Retype(*form.whyConnectField, text); }
  // The old text is removed first so that the typed one replaces it. Ending the edit is what makes
  // the field's owner take and test the text, for the form's field as for the popup's.
  void Retype(UI::KVInputField& field, const std::string& text) {
    const auto path = field.Owner()->Path();
    field.SetText("");
    driver.TypeText(path, text);
    driver.EndEdit(path);
  }
  // Null until such a popup is open, so tests can poll it. Popups of other kinds in the list are
  // skipped.
  static std::shared_ptr<UI::Popups::DescPopupScript> OpenDescPopup() {
    for (const auto& popup : UI::Popups::PopupBaseScript::CurrentPopups())
      if (auto desc = std::dynamic_pointer_cast<UI::Popups::DescPopupScript>(popup)) return desc;
    return nullptr;
  }
};

TEST_F(ConnectionData, HashtagsChooseAndLockTheSpheres) {
  // main is the index in the sphere drop-down, 0 when none is chosen. stored lists the
  // connection's sphere ids with the main sphere before its sub-sphere.
  struct Case {
    const char* text;
    bool valid;
    int main;
    bool mainInteractable;
    bool subInteractable;
    Ids stored;
  };
  // A hashtag locks what it decides. #art names a main sphere, so only the sub-sphere stays open;
  // #paint names a sub-sphere, which also fixes its parent Arts, so both lock and both ids are
  // stored. Without a known hashtag the main one is free and the sub-sphere waits for it.
  const Case cases[] = {
      // Two primary spheres, one directly and one through a parent.
      {"we meet at #art and #money", false, 1, false, false, {kArts}},
      {"we both love #art", true, 1, false, true, {kArts}},
      {"we both #paint a lot", true, 1, false, false, {kArts, kPainting}},
      {"no hashtags in here", true, 0, true, false, {}},
      {"an #unknown and a #ghost", true, 0, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The cases share one connection, so spheres stored by the previous case would otherwise carry
    // over.
    connection->SphereList()->Clear();
    const auto form = Form();
    EndEdit(*form, c.text);
    driver.RunUntilIdle();
    // The text is stored even when its spheres conflict. In that case the first sphere found,
    // Arts, also stays chosen and stored.
    EXPECT_EQ(connection->WhyConnect(), c.text);
    EXPECT_EQ(form->whyConnectField->IsValid(), c.valid);
    if (c.valid) {
      EXPECT_NE(Shown(*form->whyConnectField), "Two main spheres");
    } else {
      EXPECT_EQ(Shown(*form->whyConnectField), "Two main spheres");
      EXPECT_FALSE(form->Complete());
    }
    EXPECT_EQ(form->sphereDropdown->Value(), c.main);
    EXPECT_EQ(form->sphereDropdown->Interactable(), c.mainInteractable);
    EXPECT_EQ(form->subSphereDropdown->Interactable(), c.subInteractable);
    EXPECT_THAT(Stored(), ElementsAreArray(c.stored));
    // The forms share one path, and the driver finds the field by path, so the old form must be
    // gone before the next is built.
    Platform::Destroy(form->Owner());
    driver.Step();
  }
  // Checked after the loop because the single warning is expected over all five cases together.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("999")));
}

TEST_F(ConnectionData, OfTwoQuickEditsTheNewerTextsSpheresStand) {
  Platform::TaskCompletionSource<std::shared_ptr<Client::Tables::DbHashtagMaster>> art, money;
  // Both lookups stay unfinished until the test completes them, so it decides the order of the
  // answers.
  database->heldHashtags["#art"] = art.GetTask();
  database->heldHashtags["#money"] = money.GetTask();
  const auto form = Form();
  EndEdit(*form, "first #art");
  EndEdit(*form, "then #money");
  // The newer edit is answered first. The late #art answer must then change nothing: index 2 with
  // business and finance stays, not index 1 with Arts.
  money.SetResult(database->hashtags.at("#money"));
  driver.RunUntilIdle();
  art.SetResult(database->hashtags.at("#art"));
  driver.RunUntilIdle();
  EXPECT_EQ(form->sphereDropdown->Value(), 2);
  EXPECT_THAT(Stored(), ElementsAre(kBusiness, kFinance));
  EXPECT_TRUE(form->whyConnectField->IsValid());
  // #money names finance, a sub-sphere of business, so there are two entries and the named sphere
  // comes last.
  ASSERT_EQ(form->whySpheres.size(), 2U);
  EXPECT_EQ(form->whySpheres[1]->RowID(), kFinance);
}

TEST_F(ConnectionData, AFailedHashtagLookupFailsTheRevalidation) {
  Platform::TaskCompletionSource<std::shared_ptr<Client::Tables::DbHashtagMaster>> art;
  database->heldHashtags["#art"] = art.GetTask();
  const auto form = Form();
  EndEdit(*form, "first #art");
  art.SetException(std::make_exception_ptr(Platform::TimeoutException("The hashtag search timed out.")));
  // The lookup runs on after EndEdit has returned, so its exception cannot be caught here and is
  // looked for among the recorded failures.
  driver.RunUntil([&] { return !Failures().empty(); });
  EXPECT_THAT(Failures(), ElementsAre(HasSubstr("The hashtag search timed out.")));
  EXPECT_EQ(form->sphereDropdown->Value(), 0);
}

TEST_F(ConnectionData, AReasonOutsideTheFourShowsThePlaceholderAndStoresNone) {
  // A valid key, but not one of the reasons that the drop-down offers.
  connection->SetReason(static_cast<std::int32_t>(Reason::ArtsAndCulture));
  const auto form = Form();
  const auto& reason = form->reasonDropdown;
  ASSERT_EQ(reason->Options().size(), 4U);
  EXPECT_EQ(reason->Options()[3].Text, "Community");
  EXPECT_EQ(reason->Value(), 0);
  // Filling the form also writes to the row: the reason that cannot be shown is replaced by None.
  EXPECT_EQ(connection->Reason(), static_cast<std::int32_t>(Reason::None));

  // A complete form but for the reason.
  EndEdit(*form, "we both love #art");
  driver.RunUntilIdle();
  // #art leaves the sub-sphere open, so one is chosen by hand. The reason is then the only thing
  // that keeps the form from being complete.
  form->subSphereDropdown->Options()[0]->SetSelected(true);
  EXPECT_FALSE(form->Complete());
  reason->ChooseOption(2);
  EXPECT_EQ(connection->Reason(), static_cast<std::int32_t>(Reason::Personal));
  EXPECT_TRUE(form->Complete());

  connection->SetReason(static_cast<std::int32_t>(Reason::Business));
  // The other direction: the row is changed first and the drop-down follows on the refill,
  // Business being option 1.
  form->UpdateFieldsFromData();
  EXPECT_EQ(reason->Value(), 1);
}

TEST_F(ConnectionData, TemplatesWithoutReasonOrDetailsWork) {
  for (const auto parts : {UI::ConnectionFormParts::WhyOnly, UI::ConnectionFormParts::WithDetails}) {
    const auto form = Form(parts);
    EXPECT_EQ(form->reasonDropdown, nullptr);
    EXPECT_EQ(form->additionalDetailsButton != nullptr, parts == UI::ConnectionFormParts::WithDetails);
    // #paint settles main and sub-sphere together, so the form can be complete without a choice by
    // hand.
    EndEdit(*form, "we both #paint a lot");
    driver.RunUntilIdle();
    EXPECT_TRUE(form->Complete()) << "completeness ignores the missing reason";
    Platform::Destroy(form->Owner());
    driver.Step();
    // The connection outlives the destroyed form, so its spheres are cleared for the next
    // template.
    connection->SphereList()->Clear();
  }
}

TEST_F(ConnectionData, TheShortLimitsFollowTheWhyFieldOnceItsRowArrived) {
  Platform::TaskCompletionSource<std::shared_ptr<Client::Tables::DbFieldMaster>> row;
  // Replaces the fixture's row before the form is built, so that Initialize starts with a row
  // still on its way.
  database->fields["CloseApplication/Why Connect"] = row.GetTask();
  const auto form = UI::BuildConnectionDataForm(canvas, {0, 0.1f}, {1, 0.9f});
  form->Initialize(connection);
  // Held by reference, so the values set later are seen through it.
  const auto& limits = Settings::PendConnectionLimits();
  EXPECT_FALSE(limits.ShortMinChars.has_value());
  row.SetResult(FieldRow({{"rowID", 7}, {"name", "Why Connect"}, {"minCharacters", 8}, {"maxCharacters", 150}}));
  driver.RunUntil([&] { return limits.ShortMinChars.has_value(); });
  // 8 and 150 differ from the fixture's 5 and 200, so they can only come from the late row.
  EXPECT_EQ(limits.ShortMinChars, 8);
  EXPECT_EQ(limits.ShortMaxChars, 150);
}

TEST_F(ConnectionData, TheDetailsPopupEditsBothTextsAndTheWhyFieldTestsTheNewOne) {
  // The starting text points to #money, so the Arts sphere expected at the end must come from the
  // text typed in the popup.
  connection->SetWhyConnect("we both love #money");
  connection->SetAdditionalDetails("Old details");
  const auto form = Form();
  driver.Click("Canvas/ConnectionData/AdditionalDetails");
  driver.RunUntil([] { return OpenDescPopup() != nullptr; });
  const auto popup = OpenDescPopup();
  EXPECT_EQ(popup->ShownTitle(), "More about you");
  EXPECT_EQ(Settings::PendConnectionLimits().LongMaxChars, 300);
  EXPECT_EQ(popup->longDescField->Text(), "Old details");
  EXPECT_FALSE(popup->shortDescField->ReadOnly());

  driver.Step();
  Retype(*popup->shortDescField, "we both #paint a lot");
  Retype(*popup->longDescField, "New details");
  // The popup's edits reach the connection as each edit ends, before it is closed. The form's own
  // field is checked after the close.
  EXPECT_EQ(connection->WhyConnect(), "we both #paint a lot");
  EXPECT_EQ(connection->AdditionalDetails(), "New details");

  popup->Close();
  driver.RunUntilIdle();
  EXPECT_EQ(form->whyConnectField->Text(), "we both #paint a lot");
  EXPECT_EQ(form->sphereDropdown->Value(), 1) << "the new text was tested: its hashtag chose Arts";
  EXPECT_THAT(Stored(), ElementsAre(kArts, kPainting));
}

TEST_F(ConnectionData, ADetailsRowWithoutMaximumLeavesTheDetailsUnlimited) {
  Row("Additional Details", {{"maxCharacters", nullptr}, {"value2", "More"}});
  // An old limit is planted so that an empty value afterwards shows it was cleared by the row's
  // null maximum, and not merely never set.
  Settings::PendConnectionLimits().LongMaxChars = 12;
  Form();
  driver.Click("Canvas/ConnectionData/AdditionalDetails");
  driver.RunUntil([] { return OpenDescPopup() != nullptr; });
  EXPECT_FALSE(Settings::PendConnectionLimits().LongMaxChars.has_value());
  EXPECT_EQ(OpenDescPopup()->ShownTitle(), "More");
}

TEST_F(ConnectionData, ARowThatIsNotAPendingConnectionFailsInitialize) {
  const auto form = UI::BuildConnectionDataForm(canvas, {0, 0.1f}, {1, 0.9f});
  // A project is a row too, so the call compiles and the mismatch appears only at run time, thrown
  // directly from Initialize.
  auto project = Client::DbRow::Create<Client::Tables::DbProjectMaster>(Client::DbStatusMasterKeys::Active);
  EXPECT_THROW(form->Initialize(project), Platform::InvalidCastException);
}

}  // namespace
}  // namespace Kelvora::App::Testing
