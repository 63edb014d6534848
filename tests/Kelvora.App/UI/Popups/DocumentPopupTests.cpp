// The document popup: the outcome reported on close, the link test (relative references and
// http/https addresses only), the confirm button following both fields, and edits written at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbProjectDocs;
using UI::Popups::DocumentPopupScript;
using ::testing::ElementsAre;

// Name and link are set before a popup sees the document, so they are its starting values and not
// edits.
std::shared_ptr<DbProjectDocs> Doc(const std::string& name, const std::string& url) {
  auto doc = Client::DbRow::Create<DbProjectDocs>(Client::DbStatusMasterKeys::Active);
  doc->SetName(name);
  doc->SetURL(url);
  return doc;
}

class DocumentPopup : public WidgetTest {
 protected:
  std::shared_ptr<DocumentPopupScript> Open(std::shared_ptr<DbProjectDocs> doc, bool showButtons) {
    auto popup = AppManager::Popups()->Show<DocumentPopupScript>();
    popup->Initialize("Document", std::move(doc), showButtons);
    driver.Step(2);
    return popup;
  }
};

TEST_F(DocumentPopup, OnCloseReportsWhetherTheDocumentWasConfirmed) {
  enum class Way { CloseButton, Back, Confirm };
  struct Case {
    const char* name;
    bool showButtons;
    Way way;
    bool confirmed;
  };
  // With buttons shown, only Confirm counts as confirming. Without them there is nothing to press,
  // so any way of closing counts as confirmed. Confirm without buttons is left out because the
  // button is then inactive.
  const Case cases[] = {
      {"buttons, close button", true, Way::CloseButton, false},
      {"buttons, back", true, Way::Back, false},
      {"buttons, confirm", true, Way::Confirm, true},
      {"no buttons, close button", false, Way::CloseButton, true},
      {"no buttons, back", false, Way::Back, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto popup = Open(Doc("Plan", "docs/plan.pdf"), c.showButtons);
    EXPECT_EQ(popup->confirmButton->Owner()->ActiveInHierarchy(), c.showButtons);
    // A list is used instead of a single flag so that a second report on the same close would fail
    // the ElementsAre check.
    std::vector<bool> outcomes;
    int baseCloses = 0;
    auto token = popup->OnClose().Subscribe([&](bool confirmed) { outcomes.push_back(confirmed); });
    // The qualified call reaches the base class's own close event, which carries no value and is
    // hidden by the popup's event with the bool. Both must be raised, once each.
    auto baseToken = popup->PopupScript::OnClose().Subscribe([&] { ++baseCloses; });
    switch (c.way) {
      case Way::CloseButton: driver.Click("DocumentPopup/Close"); break;
      // Back is played by calling the screen cleanup directly. It answers false, yet the popup
      // still closes, as the outcome checks after the switch show.
      case Way::Back: EXPECT_FALSE(popup->OnScreenCleanup(ScreenName::Main, true).Result()); break;
      case Way::Confirm: driver.Click("DocumentPopup/Buttons/Confirm"); break;
    }
    driver.Step(2);
    EXPECT_THAT(outcomes, ElementsAre(c.confirmed));
    EXPECT_EQ(baseCloses, 1);
  }
}

TEST_F(DocumentPopup, LinksAreRelativeReferencesOrHttpAddresses) {
  // The empty string is valid, so a document without a link can still be confirmed. The scheme is
  // matched without regard to case, and raw UTF-8 bytes are accepted without percent encoding.
  const char* const valid[] = {
      "docs/plan.pdf", "plan.pdf", "/shared/plan.pdf", "../up/notes.txt", "a%20b.pdf", "?page=2", "#part",
      "https://example.org/a?b=c#d", "HTTP://example.org", "http://ana@files.example.org:8080/x", "R\xC3\xA9sum\xC3\xA9.pdf",
      ""};
  const char* const invalid[] = {
      "my plan.pdf", "javascript:alert(1)", "JavaScript:alert(1)", "file:///etc/passwd", "data:text/html,x",
      "mailto:ana@example.org", "ftp://example.org/x", "http:/example.org", "http://", "https:///path", "50%",
      "a%zz", "a\\b", "say\"hi\"", "<b>x</b>", "1a:b"};
  for (const char* link : valid) EXPECT_TRUE(DocumentPopupScript::IsWellFormedLink(link)) << link;
  for (const char* link : invalid) EXPECT_FALSE(DocumentPopupScript::IsWellFormedLink(link)) << link;
}

TEST_F(DocumentPopup, ABadLinkLocksConfirmAndWritesNothingWhileValidEditsWriteAtOnce) {
  // The field's row must be registered before the popup opens. Its InvalidAlert is the text that
  // the link field is expected to show for a bad link.
  database->fields["App/Document Link"] = Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>>::FromResult(
      FieldRow({{"rowID", 90}, {"name", "Document Link"}, {"maxCharacters", 200},
                {"jsonValue", R"({"InvalidAlert": "Not a link"})"}}));
  const auto doc = Doc("", "");
  const auto popup = Open(doc, true);
  EXPECT_TRUE(popup->confirmButton->Interactable());

  driver.TypeText("DocumentPopup/DocumentName", "Budget");
  driver.EndEdit("DocumentPopup/DocumentName");
  EXPECT_EQ(doc->Name(), "Budget") << "written before any confirmation";

  // The space makes this link invalid. The checks that follow come before EndEdit, so the lock and
  // the alert must react to typing, not to the end of the edit.
  driver.TypeText("DocumentPopup/DocumentLink", "my budget.xlsx");
  EXPECT_FALSE(popup->linkField->IsValid());
  EXPECT_FALSE(popup->confirmButton->Interactable());
  EXPECT_EQ(Shown(*popup->linkField), "Not a link");
  // Ending the edit is the moment a valid value would be written, so the document's link must
  // still be empty after it.
  driver.EndEdit("DocumentPopup/DocumentLink");
  EXPECT_EQ(doc->URL(), "");
  driver.Click("DocumentPopup/Buttons/Confirm");
  EXPECT_FALSE(popup->Confirmed()) << "a locked button does nothing";

  // The field is emptied before the good link is typed. Confirm must unlock while typing, whereas
  // the document gets the link only when the edit ends.
  popup->linkField->SetText("");
  driver.TypeText("DocumentPopup/DocumentLink", "budget/2027.xlsx");
  EXPECT_TRUE(popup->confirmButton->Interactable());
  driver.EndEdit("DocumentPopup/DocumentLink");
  EXPECT_EQ(doc->URL(), "budget/2027.xlsx");
  EXPECT_TRUE(Failures().empty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
