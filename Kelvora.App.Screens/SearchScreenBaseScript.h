// SearchScreenBaseScript: the base of the screens on which the member searches other members and
// picks some of them. It owns the search box and button, the spheres picker bound to an unsent
// pending connection, the result area of person tiles (selected tiles survive a new search),
// the member query made from the search text (phones, addresses, names) or from the chosen
// spheres, the sending of one request per selected tile, and the return data that rebuilds the
// screen on the way back.
//
//   Arguments: 0: IDbPendConnection, an unsent connection to continue (a sent one is not reused);
//              1: IconDataList, the tiles to recreate; 2: string, the search text. Derived
//              screens read further positions themselves.
//   Return data: the same three positions.
//
// Every value from the search text or from tiles enters the query only through the client's
// literal encoders; a typed "%" or "_" matches only itself. The search box drops backslashes
// and NUL characters as they are typed. SearchScreenBaseScriptOf<T> keeps the connection typed
// as T and adds the screen's send button.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/IMemberRole.h"
#include "Kelvora.App/Data/PersonIconData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconScript.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class SearchScreenBaseScript : public Platform::Component, public IScreenLoadedHandler {
 public:
  using IconPtr = std::shared_ptr<UI::PersonIcons::PersonIconScript>;
  using MemberIconPtr = std::shared_ptr<UI::PersonIcons::MemberIconScript>;
  using ConnectionPtr = std::shared_ptr<Client::IDbPendConnection>;
  using IconDataList = std::vector<std::shared_ptr<Data::PersonIconData>>;
  using Rows = std::vector<Client::DbRowColumns>;

  // Scene objects.
  std::shared_ptr<UI::FieldScript> sendDisplayInfoField;  // its row's JSON value: the SendDisplayInfo
  std::shared_ptr<UI::SpheresPickerScript> options;
  std::shared_ptr<Platform::GameObject> contentArea;
  std::shared_ptr<Platform::GameObject> contentAreaPlaceholder;
  std::shared_ptr<UI::PersonIcons::MemberIconScript> memberIconTemplate;
  std::shared_ptr<UI::KVInputField> searchBox;
  std::shared_ptr<Platform::Button> searchButton;

  // --- overridable steps ---
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Sets the tile's interactability by GetInteractable and appends it to Icons.
  virtual void SetUpIcon(IconPtr icon);
  virtual void SetConnection(ConnectionPtr value);
  // A new, unregistered pending connection of the screen's kind.
  [[nodiscard]] virtual ConnectionPtr CreateConnection() = 0;
  // The screen's click handling and extra set-up of a new result tile.
  virtual void SetUpMemberIcon(MemberIconPtr icon) = 0;
  [[nodiscard]] virtual bool GetInteractable(const UI::PersonIcons::PersonIconScript& icon) = 0;
  // Whether a result or saved tile gets a tile (every one here).
  [[nodiscard]] virtual bool ShouldCreateIcon(const Data::IMemberRole& role);
  virtual void OnOptionsChanged(bool complete);
  [[nodiscard]] virtual std::vector<Data::Arg> GetReturnData();
  // Runs the search and shows its results; answers the raw result rows (none without a query).
  [[nodiscard]] virtual Platform::Task<Rows> SearchKelvora();
  // The member query of the search text, else of the chosen spheres; null when there is none.
  [[nodiscard]] virtual Platform::Task<Client::WhereQueryPtr> MakeSearchQuery();
  // Name words: among the signed-in role's own connections.
  [[nodiscard]] virtual Platform::Task<Client::WhereQueryPtr> MakeNameQuery(std::vector<std::string> names);
  // Removes every tile that is not selected.
  virtual void ResetResults();

  // --- for derived screens ---
  // The tiles of the saved icon data under contentArea; hides the placeholder when there are any.
  void RecreateIcons();
  [[nodiscard]] MemberIconPtr CreateMemberIcon(std::shared_ptr<Data::ResultWithConnection> memberResult);
  // On when the search box is valid or the connection has a sphere.
  void UpdateSearchButton();
  // One copy of baseConnection per selected interactable tile, sent together; then the sent
  // message and the screen loaded again empty.
  [[nodiscard]] Platform::Task<> SendRequests(std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> baseConnection);
  // The encoded case-insensitive "contains" pattern of a word: "%", the word with "\", "%" and
  // "_" escaped, "%", as one safe text literal.
  [[nodiscard]] static std::string LikeSearchFormat(std::string_view search);
  // The raw pattern LikeSearchFormat encodes (for lists that the condition encodes itself).
  [[nodiscard]] static std::string LikePattern(std::string_view search);

  [[nodiscard]] const std::shared_ptr<Platform::GameObject>& ContentArea() const noexcept { return contentArea; }
  [[nodiscard]] const std::vector<IconPtr>& Icons() const noexcept { return icons_; }
  [[nodiscard]] const std::string& Search() const noexcept { return search_; }
  [[nodiscard]] const ConnectionPtr& Connection() const noexcept { return connection_; }
  [[nodiscard]] const IconDataList& IconData() const noexcept { return iconData_; }

 protected:
  void OnDestroy() override;
  // The search text without the characters a search may not hold (backslash, NUL).
  [[nodiscard]] static std::string CleanSearchText(std::string_view text);
  // Points a saved tile whose template went with the scene it was saved on at this scene's
  // template (member tiles here; screens with other tiles add theirs).
  virtual void RebindTemplate(Data::PersonIconData& data);
  // Whether the search box's text is valid now.
  [[nodiscard]] bool SearchBoxValid() const;
  // The usual tap of a found member: a pending connection opens the pending list, any other
  // tile the member's profile.
  static void OpenPendingOrProfile(const MemberIconPtr& icon);
  [[nodiscard]] std::weak_ptr<SearchScreenBaseScript> WeakSelf() {
    return std::static_pointer_cast<SearchScreenBaseScript>(shared_from_this());
  }

  std::vector<Platform::Subscription> tokens_;

 private:
  void OnSearchTextChanged(const std::string& text);
  static Platform::Task<> RunSearch(std::weak_ptr<SearchScreenBaseScript> self);

  IconDataList iconData_;
  std::string search_;
  ConnectionPtr connection_;
  std::vector<IconPtr> icons_;
};

// The search screen whose unsent connection is of the row class T.
template <typename T>
class SearchScreenBaseScriptOf : public SearchScreenBaseScript {
 public:
  std::shared_ptr<Platform::Button> connectButton;

  // Also the typed copy; a connection that is not a T throws InvalidCastException.
  void SetConnection(ConnectionPtr value) override {
    std::shared_ptr<T> typed;
    if (value) {
      typed = std::dynamic_pointer_cast<T>(value);
      if (!typed) throw Platform::InvalidCastException("The unsent connection is not of the screen's kind.");
    }
    SearchScreenBaseScript::SetConnection(std::move(value));
    typedConnection_ = std::move(typed);
  }
  [[nodiscard]] const std::shared_ptr<T>& Connection() const noexcept { return typedConnection_; }

 protected:
  void OnDestroy() override {
    typedConnection_.reset();
    SearchScreenBaseScript::OnDestroy();
  }

 private:
  std::shared_ptr<T> typedConnection_;
};

}  // namespace Kelvora::App::Screens
