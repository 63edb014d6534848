// ConnectionDisplayInfo: the wording of the manage-connection screen for one kind of
// connection. The catalogue keeps a field whose JSON value maps ConnectionType names to these
// records, read with CatalogueJson (member names in any case):
//
//   auto texts = field->GetJsonValue<std::map<ConnectionType, ConnectionDisplayInfo>>();
//   auto found = texts.find(Extensions::GetConnectionType(*connection));   // may be missing
//
// Plain data: every text is none until set; nothing is checked.
#pragma once

#include <optional>
#include <string>

namespace Kelvora::App::Data {

class ConnectionDisplayInfo final {
 public:
  std::optional<std::string> Title;            // the screen title
  std::optional<std::string> DateTitle;        // the label of the date the connection was made
  std::optional<std::string> DisconnectTitle;  // the caption of the disconnect action
  std::optional<std::string> ConfirmMessage;   // the question asked before disconnecting
  std::optional<std::string> SuccessTitle;     // title and text shown after disconnecting
  std::optional<std::string> SuccessMessage;

  template <typename Members>
  void JsonMembers(Members& m) {
    m("Title", Title);
    m("DateTitle", DateTitle);
    m("DisconnectTitle", DisconnectTitle);
    m("ConfirmMessage", ConfirmMessage);
    m("SuccessTitle", SuccessTitle);
    m("SuccessMessage", SuccessMessage);
  }
};

}  // namespace Kelvora::App::Data
