/*
 * Fills the project screen and carries out its actions. The load runs in a fixed order: the base
 * load supplies the project, its row is refreshed, the fields are bound, and then come the cells'
 * handlers, their values and the permissions, before the deliverables cell is clicked to open the
 * first list. Edits go from a control's event straight into the project row, while cell clicks
 * start detached tasks that open a list, another screen or a popup. Handlers and actions hold the
 * screen weakly and lock it again before touching it, since it can be destroyed during a wait.
 * Event subscriptions are collected in tokens_ and end with the screen.
 */
#include "Kelvora.App.Screens/LW/LWProjectScreenScript.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Permissions.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::Screens::LW {

using Client::PermissionsFlags;
using Client::Tables::DbProjectMaster;
using Value = UI::CellButtonScript::Value;

namespace {

// Line breaks, commas and semicolons never belong to one contact address: a text holding them
// would be read as several addresses or header lines by whoever mails the project.
bool HoldsSeparators(const std::string& text) { return text.find_first_of("\r\n,;") != std::string::npos; }

// The separators are tested first, so a text with a comma or line break is refused whatever the
// e-mail manager thinks of it. BindEmail uses this test twice: for the field's alert and again
// before writing.
bool IsContactAddress(const std::string& text) {
  return !HoldsSeparators(text) && AppManager::Emails()->IsValidAddress(text);
}

}  // namespace

// Gives handlers and coroutines a reference that does not keep the screen alive. It needs the
// component to be owned by a shared_ptr already, so it cannot be used in a constructor.
LWProjectScreenScript::Self LWProjectScreenScript::Weak() {
  return std::static_pointer_cast<LWProjectScreenScript>(shared_from_this());
}

// --- the load ---

Platform::Task<> LWProjectScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Taken before the first wait, because the later steps use it to find out whether the screen
  // still exists.
  const Self self = Weak();
  auto base = LWDisplayBaseScreenScript::OnScreenLoaded(data);
  co_await std::move(base);
  // Read only after the base load, which is what supplies the project. The local shared pointer
  // keeps the row alive through all the waits below, even if the screen goes.
  const auto project = Project();
  auto updating = AppManager::Database()->Client()->Update(project, 1);
  co_await std::move(updating);
  {
    // The strong reference lives only in this block. Held any longer, it would keep the script
    // alive across the waits that follow.
    const auto screen = self.lock();
    if (!screen || !screen->Exists()) co_return;
    // The back-stack data captures the project itself, not the screen, so it can still be handed
    // over when this screen is being left.
    screen->Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(
        [project]() -> std::vector<Data::Arg> { return {Data::Arg(project)}; });
    AppManager::Screens()->SetScreenTitle(project->Name().value_or(""), true);
    // The form's callback runs after an edit and puts the new name in the title. It holds the row
    // weakly, so the form's callback does not prolong the row's life.
    const std::weak_ptr<DbProjectMaster> weakProject = project;
    screen->projectDisplay->Initialize(project, [weakProject] {
      if (const auto row = weakProject.lock()) AppManager::Screens()->SetScreenTitle(row->Name().value_or(""), true);
    });
    screen->projectDisplay->UpdateFieldsFromData();
    screen->BindEmail();
    screen->urlField->SetText(project->URL().value_or(""));
    screen->BindLongDesc();
    screen->BindRatings();
  }

  // This lambda is a plain function, not a coroutine: it returns the step's task and drops its
  // strong reference before the wait begins. A screen that is gone gives a completed task, so the
  // load runs on harmlessly to the check after the last step. The next two steps follow the same
  // pattern, and their order matters: handlers, then values, then permissions.
  auto cells = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    return screen && screen->Exists() ? screen->InitializeCells() : Platform::Task<>::CompletedTask();
  }();
  co_await std::move(cells);
  auto values = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    return screen && screen->Exists() ? screen->DisplayValues() : Platform::Task<>::CompletedTask();
  }();
  co_await std::move(values);
  auto permissions = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    return screen && screen->Exists() ? screen->ApplyPermissions() : Platform::Task<>::CompletedTask();
  }();
  co_await std::move(permissions);

  const auto screen = self.lock();
  if (!screen || !screen->Exists()) co_return;
  // Every list unbuilt and every panel hidden; only the deliverables open below.
  screen->membersDisplay->ResetDisplay();
  screen->deliverablesDisplay->ResetDisplay();
  screen->tasksDisplay->ResetDisplay();
  screen->photosDisplay->ResetDisplay();
  screen->docsDisplay->ResetDisplay();
  screen->needsDisplay->ResetDisplay();

  // The roles panel is not a list of rows and has no reset above, so it is bound to the project
  // here and hidden by hand further down.
  screen->rolesDisplay->Initialize(project);
  // Saving roles changes how many the project wants, so the cell is counted again from the row. A
  // project without a role list counts as 0.
  screen->tokens_.push_back(screen->rolesDisplay->OnSave().Subscribe([self] {
    const auto alive = self.lock();
    if (!alive || !alive->Exists() || !alive->rolesCountCell) return;
    const auto roles = alive->Project()->RoleIDList();
    alive->rolesCountCell->Display(static_cast<int>(roles ? roles->Snapshot().size() : 0));
  }));
  if (const auto rolesPanel = screen->rolesDisplay->Owner()) rolesPanel->SetActive(false);

  // Goes through the same handler as a user's click, so it must come after InitializeCells has set
  // that handler and after the resets, which would close the list again.
  screen->deliverablesCountCell->Click();
}

// Shows the stored address and writes back only texts that pass IsContactAddress. An invalid text
// raises the field's alert and leaves the row as it was. The subscription holds the row weakly and
// is kept in tokens_; without the stored token there would be nothing to tie it to the screen's
// life.
void LWProjectScreenScript::BindEmail() {
  const std::weak_ptr<DbProjectMaster> project = Project();
  emailField->SetText(Project()->Email().value_or(""));
  emailField->AddAlertedValidityTest(IsContactAddress, UI::KVInputField::DbKey::InvalidAlert);
  tokens_.push_back(emailField->OnEndValidEdit().Subscribe([project](const std::string& text) {
    // The field's verdict may come from a test added before the row arrived: checked again here.
    if (!IsContactAddress(text)) return;
    if (const auto row = project.lock()) row->SetEmail(text);
  }));
}

// Unlike the e-mail, this text has no validity test: whatever stands in the field when editing
// ends is written, an empty text included.
void LWProjectScreenScript::BindLongDesc() {
  const std::weak_ptr<DbProjectMaster> project = Project();
  longDescField->SetText(Project()->LongDesc().value_or(""));
  tokens_.push_back(longDescField->OnEndEdit().Subscribe([project](const std::string& text) {
    if (const auto row = project.lock()) row->SetLongDesc(text);
  }));
}

// Option i of the dropdown stands for ratings[i], and both the selection and the write-back depend
// on that match. A rating without a name or short description still gets its option, with an empty
// text in that place; skipping it would shift every later index.
void LWProjectScreenScript::BindRatings() {
  const auto ratings = AppManager::Database()->Ratings();
  esrbRatingDropdown->ClearOptions();
  std::vector<std::string> options;
  int selected = 0;
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    // A name "T" with the short description "Teen" becomes "T (Teen)".
    options.push_back(
        Platform::Format("{0} ({1})", ratings[i]->Name().value_or(""), ratings[i]->ShortDesc().value_or("")));
    if (ratings[i]->RowID() == Project()->ESRBRating()) selected = static_cast<int>(i);
  }
  esrbRatingDropdown->AddOptions(options);
  // Shown without a write: a key no rating has shows the first option until the user picks.
  esrbRatingDropdown->SetValueWithoutNotify(selected);
  const std::weak_ptr<DbProjectMaster> project = Project();
  // The handler keeps its own copy of the ratings, so an index means the same rating as when the
  // options were built. Indexes outside the list, such as -1 or any index when there are no
  // ratings, write nothing.
  tokens_.push_back(esrbRatingDropdown->OnValueChanged().Subscribe([project, ratings](int index) {
    const auto row = project.lock();
    if (!row || index < 0 || static_cast<std::size_t>(index) >= ratings.size()) return;
    row->SetESRBRating(ratings[static_cast<std::size_t>(index)]->RowID());
  }));
  esrbRatingDropdown->RefreshShownValue();
}

// Gives the ten cells their click handlers and, where there is one, their add handler. The tasks
// are gathered first and awaited as one, so the cell fields are all read before the wait and none
// is touched after it.
Platform::Task<> LWProjectScreenScript::InitializeCells() {
  const Self self = Weak();
  const auto project = Project();
  // Opens a list from its cell: built on its first opening, under the loading popup.
  const auto opener = [self](auto cellOf, auto displayOf, auto parentOf) {
    // The three accessors fetch cell, list and parent from the screen at click time. Capturing the
    // pointers themselves would keep those parts alive inside their own handlers.
    return [self, cellOf, displayOf, parentOf] {
      const auto screen = self.lock();
      if (!screen || !screen->Exists()) return;
      auto display = displayOf(*screen);
      // The raw pointer is there for template deduction: a pointer to a row script converts to a
      // pointer to its ProjectItemScript base, from which the compiler reads the parent and item
      // types. A shared_ptr would not allow that. Forget detaches the task, since a click handler
      // cannot wait.
      Platform::Forget(screen->OpenList(parentOf(*screen), cellOf(*screen), display, display.get()));
    };
  };
  const auto projectOf = [](LWProjectScreenScript& s) { return s.Project(); };
  const auto open = [self](ScreenName screen, bool withNewItem, int newItems) {
    return [self, screen, withNewItem, newItems] {
      const auto alive = self.lock();
      if (!alive || !alive->Exists()) return;
      // The project comes first, followed by one kNewItem for each option the target screen has to
      // preselect. With true and 2 the loop adds it twice; with false it never runs, whatever
      // newItems says.
      std::vector<Data::Arg> args{Data::Arg(alive->Project())};
      for (int i = 0; withNewItem && i < newItems; ++i) args.emplace_back(std::int32_t{kNewItem});
      alive->Open(screen, std::move(args));
    };
  };

  std::vector<Platform::Task<>> starting;
  // These two cells only show a value, so they are given no click action.
  starting.push_back(dateStartedCell->Initialize(nullptr));
  starting.push_back(percentCompleteCell->Initialize(nullptr));
  starting.push_back(dateClosedCell->Initialize([self] { Platform::Forget(CloseProject(self)); }));
  starting.push_back(deliverablesCountCell->Initialize(
      opener([](LWProjectScreenScript& s) { return s.deliverablesCountCell; },
             [](LWProjectScreenScript& s) { return s.deliverablesDisplay; }, projectOf),
      open(ScreenName::LWDeliverable, true, 1)));
  starting.push_back(tasksCountCell->Initialize(opener([](LWProjectScreenScript& s) { return s.tasksCountCell; },
                                                       [](LWProjectScreenScript& s) { return s.tasksDisplay; },
                                                       projectOf),
                                                open(ScreenName::LWTask, true, 2)));
  starting.push_back(membersCountCell->Initialize(
      opener([](LWProjectScreenScript& s) { return s.membersCountCell; },
             [](LWProjectScreenScript& s) { return s.membersDisplay; }, projectOf),
      open(ScreenName::LWMemberSearch, false, 0)));
  // Photos hang on the project's photo list, not on the project. The accessor spells out its
  // return type because OpenList deduces TParent both from this pointer and from the row script's
  // base; the two must agree exactly, and the list's concrete type would not match.
  starting.push_back(photosCountCell->Initialize(
      opener([](LWProjectScreenScript& s) { return s.photosCountCell; },
             [](LWProjectScreenScript& s) { return s.photosDisplay; },
             [](LWProjectScreenScript& s) -> std::shared_ptr<Client::IDbList> {
               return s.Project()->ProjectPhotosList();
             }),
      [self] { Platform::Forget(AddPhoto(self)); }));
  starting.push_back(needsCountCell->Initialize(opener([](LWProjectScreenScript& s) { return s.needsCountCell; },
                                                       [](LWProjectScreenScript& s) { return s.needsDisplay; },
                                                       projectOf),
                                                open(ScreenName::LWProjectNeed, true, 1)));
  // The roles cell cannot use the opener, which needs a row script; ShowRoles switches the panel
  // itself.
  starting.push_back(rolesCountCell->Initialize([self] { Platform::Forget(ShowRoles(self)); }));
  // Documents are opened like the other lists, but their cell has no add button and so gets no
  // second handler.
  starting.push_back(docsCountCell->Initialize(opener([](LWProjectScreenScript& s) { return s.docsCountCell; },
                                                      [](LWProjectScreenScript& s) { return s.docsDisplay; },
                                                      projectOf)));
  auto all = Platform::WhenAll(std::move(starting));
  co_await std::move(all);
}

// Shows what the refreshed row can tell at once and leaves the task count for last, because that
// one needs another read. Up to the wait the cells are reached directly; after it only through the
// locked screen.
Platform::Task<> LWProjectScreenScript::DisplayValues() {
  const Self self = Weak();
  const auto project = Project();
  dateStartedCell->Display(Value(project->DateCreated()));
  if (const auto closed = project->DateClosed()) {
    dateClosedCell->Display(Value(*closed));
  } else {
    dateClosedCell->Display(std::nullopt);
  }
  // Without action items there is no share to show: the cell's none text, a click its help.
  if (project->ActionItemTotalQty() > 0) {
    // Both quantities are made floats before dividing: 3 of 4 gives 0.75, where whole numbers
    // would give 0. The cell receives the share as a fraction, not multiplied by 100.
    const float share =
        static_cast<float>(project->ActionItemDoneQty()) / static_cast<float>(project->ActionItemTotalQty());
    percentCompleteCell->Display(Value(static_cast<double>(share)));
  } else {
    percentCompleteCell->Display(std::nullopt);
  }
  membersCountCell->Display(*project->ProjectMembersList());
  deliverablesCountCell->Display(*project->ProjectDeliverablesList());
  photosCountCell->Display(*project->ProjectPhotosList());
  needsCountCell->Display(*project->ProjectNeedsList());
  const auto roles = project->RoleIDList();
  rolesCountCell->Display(static_cast<int>(roles ? roles->Snapshot().size() : 0));
  // Only active documents are counted, as with the tasks below.
  docsCountCell->Display(static_cast<int>(project->ProjectDocsList()->ActiveCount()));

  auto reading = project->ProjectDeliverablesList()->TypedGetActive();
  const auto deliverables = co_await std::move(reading);
  // Tasks belong to deliverables, so the project's number is a sum over its active deliverables:
  // three of them with 2, 0 and 3 active tasks show 5. Tasks of an inactive deliverable are left
  // out.
  int tasks = 0;
  for (const auto& deliverable : deliverables) tasks += deliverable->ProjectTasksList()->ActiveCount();
  const auto screen = self.lock();
  if (!screen || !screen->Exists() || !screen->tasksCountCell) co_return;
  screen->tasksCountCell->Display(tasks);
}

// The project's own flags rule its fields and the two buttons, while the count cells handled here
// follow flags read separately for their lists. Those reads run one after another, and each looks
// for the screen again before touching a cell. The buttons come last, using the project flags read
// at the start.
Platform::Task<> LWProjectScreenScript::ApplyPermissions() {
  const Self self = Weak();
  const auto project = Project();
  auto reading = Extensions::GetPermissions(project);
  const auto flags = co_await std::move(reading);
  {
    const auto screen = self.lock();
    if (!screen || !screen->Exists()) co_return;
    // Kept for ProjectFlags(), which therefore answers with the state at load time and does not
    // notice later changes.
    screen->projectFlags_ = flags;
    screen->projectDisplay->SetPermissions(flags);
    screen->emailField->SetPermissions(flags);
    // The row has no writer for its link: editing it would drop every change.
    screen->urlField->SetPermissions(flags & PermissionsFlags::View);
    screen->longDescField->SetPermissions(flags);
    screen->esrbRatingDropdown->SetPermissions(flags);
    screen->rolesDisplay->SetPermissions(flags);
  }
  // Each list's own permission set decides its cell: clickable with View, add button with Add.
  const auto apply = [&self](std::shared_ptr<Client::IPermissioned> governing,
                             auto cellOf) -> Platform::Task<> {
    // This lambda is itself a coroutine and reads self through its captured reference after the
    // wait. Both the lambda and self must outlive the task, which holds because every call below
    // is awaited in this same frame. Storing the tasks for later would break that.
    auto listReading = Extensions::GetPermissions(std::move(governing));
    const auto listFlags = co_await std::move(listReading);
    const auto screen = self.lock();
    if (!screen || !screen->Exists()) co_return;
    if (const auto cell = cellOf(*screen)) cell->SetPermissions(listFlags);
  };
  auto deliverables = apply(project->ProjectDeliverablesList(),
                            [](LWProjectScreenScript& s) { return s.deliverablesCountCell; });
  co_await std::move(deliverables);
  // Here the governing object is made on the spot from an id the project carries, because tasks
  // have no list of their own on the project that could be asked.
  auto tasks = apply(std::make_shared<Client::Permissions>(project->ProjectTasksPID()),
                     [](LWProjectScreenScript& s) { return s.tasksCountCell; });
  co_await std::move(tasks);
  auto members = apply(project->ProjectMembersList(), [](LWProjectScreenScript& s) { return s.membersCountCell; });
  co_await std::move(members);
  auto photos = apply(project->ProjectPhotosList(), [](LWProjectScreenScript& s) { return s.photosCountCell; });
  co_await std::move(photos);
  auto docs = apply(project->ProjectDocsList(),
                    [](LWProjectScreenScript& s) -> std::shared_ptr<UI::CellButtonScript> { return s.docsCountCell; });
  co_await std::move(docs);

  const auto screen = self.lock();
  if (!screen || !screen->Exists()) co_return;
  if (screen->permissionsButton) {
    if (Client::HasFlag(flags, PermissionsFlags::EditPermissions)) {
      // The handler is added only when the flag is held; otherwise the button is hidden and a
      // click would do nothing. The project is fetched at click time through the locked screen.
      screen->tokens_.push_back(screen->permissionsButton->OnClick().Subscribe([self] {
        if (const auto alive = self.lock(); alive && alive->Exists())
          alive->Open(ScreenName::LWProjectPermissions, {Data::Arg(alive->Project())});
      }));
    } else if (const auto owner = screen->permissionsButton->Owner()) {
      owner->SetActive(false);
    }
  }
  // Deleting deactivates the whole project: offered only to a viewer who holds Delete.
  if (screen->deleteButton) {
    if (const auto owner = screen->deleteButton->Owner())
      owner->SetActive(Client::HasFlag(flags, PermissionsFlags::Delete));
  }
}

// Starts the change of screen and returns at once, so callers must not count on the new screen
// being there when this comes back.
void LWProjectScreenScript::Open(ScreenName screen, std::vector<Data::Arg> args) {
  Platform::Forget(AppManager::Screens()->LoadScreen(screen, std::move(args)));
}

// --- the actions ---

Platform::Task<> LWProjectScreenScript::ShowRoles(Self self) {
  // The roles display is held strongly across the wait and the screen is not. The panel is made
  // the current display first, so it replaces the open list before its content is loaded.
  std::shared_ptr<UI::LW::ProjectRolesDisplayScript> roles;
  {
    const auto screen = self.lock();
    if (!screen || !screen->Exists() || !screen->rolesDisplay) co_return;
    roles = screen->rolesDisplay;
    screen->SetDisplay(roles->Owner());
  }
  auto showing = roles->Display();
  co_await std::move(showing);
}

// Picks a picture, stores it for the current member and links the stored photo to the project. The
// project is held strongly, so the link is still written when the screen is left in the meantime;
// only the refresh at the end is then skipped.
Platform::Task<> LWProjectScreenScript::AddPhoto(Self self) {
  std::shared_ptr<DbProjectMaster> project;
  {
    const auto screen = self.lock();
    if (!screen || !screen->Exists()) co_return;
    project = screen->Project();
  }
  auto picking = AppManager::Photos()->PickPhoto(false);
  const auto photo = co_await std::move(picking);
  if (!photo) co_return;  // cancelled: nothing written
  const auto role = AppManager::Members()->Current();
  auto row = Client::DbRow::Create<Client::Tables::DbProjectPhotos>(Client::DbStatusMasterKeys::Active);
  row->SetMemberRoleID(role->MemberRoleID());
  auto storing = Extensions::AddPhoto(role, photo);
  // The photo has to be stored before the row is added, because the row refers to it by the id
  // returned here.
  const auto photoID = co_await std::move(storing);
  row->SetMemberPhotoID(photoID);
  auto adding = project->ProjectPhotosList()->Add(row);
  auto loading = AppManager::Popups()->ShowLoading(std::move(adding), true);
  co_await std::move(loading);

  const auto screen = self.lock();
  if (!screen || !screen->Exists() || !screen->photosDisplay || !screen->photosCountCell) co_return;
  screen->photosCountCell->Display(*project->ProjectPhotosList());
  // What counts as open is the parent of the list's owner, the panel that is compared with the
  // current display. This is read before the reset, which hides the panel.
  const auto panel = screen->photosDisplay->Owner() ? screen->photosDisplay->Owner()->Parent() : nullptr;
  const bool wasOpen = panel && screen->CurrentDisplay() == panel;
  screen->photosDisplay->ResetDisplay();
  // The reset list is built anew by this click and so includes the new photo. If another list is
  // open it stays in place, and the photos are rebuilt when their cell is next clicked.
  if (wasOpen) screen->photosCountCell->Click();
}

Platform::Task<> LWProjectScreenScript::CloseProject(Self self) {
  std::shared_ptr<DbProjectMaster> project;
  std::string title;
  std::string text;
  {
    const auto screen = self.lock();
    if (!screen || !screen->Exists() || !screen->dateClosedCell) co_return;
    project = screen->Project();
    // The question's wording comes from the cell's field: Value2 is the title and the first of the
    // other values the text. Where one is missing, that part of the popup stays empty.
    if (const auto& field = screen->dateClosedCell->Field()) {
      title = field->Value2().value_or("");
      if (const auto& others = field->OtherValueList()) {
        const auto entries = others->Snapshot();
        if (!entries.empty()) text = entries.front().value_or("");
      }
    }
  }
  auto asking = AppManager::Popups()->GetConfirm(std::move(title), std::move(text));
  const bool yes = co_await std::move(asking);
  if (!yes) co_return;
  // Closing changes nothing yet: the screen only shows the project again, reporting no success.
  auto closing = AppManager::Projects()->CloseProject(project);
  auto loading = AppManager::Popups()->ShowLoading(std::move(closing), false);
  co_await std::move(loading);
  auto reloading = AppManager::Screens()->LoadScreen(ScreenName::LWProject, {Data::Arg(project)});
  co_await std::move(reloading);
}

void LWProjectScreenScript::OnDeleteClicked() { Platform::Forget(DeleteProject(Weak())); }

// The screen is needed only to find the project. From then on the task works on its own strong
// reference, so the question and the deactivation do not depend on the screen still being there.
Platform::Task<> LWProjectScreenScript::DeleteProject(Self self) {
  std::shared_ptr<DbProjectMaster> project;
  {
    const auto screen = self.lock();
    if (!screen || !screen->Exists()) co_return;
    project = screen->Project();
  }
  if (!project) co_return;
  // The flags are read again: a hidden button is no check.
  auto reading = Extensions::GetPermissions(project);
  const auto flags = co_await std::move(reading);
  if (!Client::HasFlag(flags, PermissionsFlags::Delete)) {
    Platform::Log::Warning(Platform::Format("LWProject: deleting project {0} needs Delete; nothing was asked.",
                                            project->RowID()));
    co_return;
  }
  auto asking = AppManager::Popups()->GetConfirm(
      "Delete Project", Platform::Format("Are you sure you want to delete {0}?", project->Name().value_or("")));
  const bool yes = co_await std::move(asking);
  if (!yes) co_return;
  auto deactivating = AppManager::Projects()->Deactivate(project);
  auto loading = AppManager::Popups()->ShowLoading(std::move(deactivating), false);
  co_await std::move(loading);
  // The second name sets where Back leads: to LWHome, not to the screen of the project that was
  // just deactivated.
  auto leaving = AppManager::Screens()->LoadScreen(ScreenName::LWViewProjects, ScreenName::LWHome, {});
  co_await std::move(leaving);
}

// The subscriptions go first, so that no handler runs while the references are being cleared.
// Handlers and tasks that resume later may find these fields null, which is why several of them
// test a cell or display besides the screen itself. A new control field belongs in this list as
// well.
void LWProjectScreenScript::OnDestroy() {
  tokens_.clear();
  projectDisplay.reset();
  emailField.reset();
  urlField.reset();
  longDescField.reset();
  esrbRatingDropdown.reset();
  deliverablesCountCell.reset();
  deliverablesDisplay.reset();
  tasksCountCell.reset();
  tasksDisplay.reset();
  membersCountCell.reset();
  membersDisplay.reset();
  photosCountCell.reset();
  photosDisplay.reset();
  needsCountCell.reset();
  needsDisplay.reset();
  rolesCountCell.reset();
  rolesDisplay.reset();
  docsCountCell.reset();
  docsDisplay.reset();
  dateStartedCell.reset();
  dateClosedCell.reset();
  percentCompleteCell.reset();
  permissionsButton.reset();
  deleteButton.reset();
}

}  // namespace Kelvora::App::Screens::LW
