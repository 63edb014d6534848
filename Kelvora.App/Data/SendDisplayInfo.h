// SendDisplayInfo: the message shown after requests, suggestions or invitations were sent: a
// title, a message for one sent and one for several, each with "{0}" for the noun of what was
// sent. The catalogue keeps it as a field's JSON value with the members messageTitle,
// singleMessage, pluralMessage and names (an object keyed by PendConnectionType names), read
// with CatalogueJson into the constructor's parameters:
//
//   auto texts = field->GetJsonValue<SendDisplayInfo>();
//   ShowMessage(texts.MessageTitle().value_or(""), texts.GetMessage(PendConnectionType::Request, sent));
//
// A field without a JSON value gives the empty record (no names, no texts). An immutable value;
// any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "Kelvora.App/Data/PendConnectionType.h"

namespace Kelvora::App::Data {

class SendDisplayInfo final {
 public:
  using NounMap = std::map<PendConnectionType, std::string>;

  SendDisplayInfo() = default;
  SendDisplayInfo(std::optional<std::string> messageTitle, std::optional<std::string> singleMessage,
                  std::optional<std::string> pluralMessage, NounMap names)
      : names_(std::move(names)),
        singleMessage_(std::move(singleMessage)),
        pluralMessage_(std::move(pluralMessage)),
        messageTitle_(std::move(messageTitle)) {}

  [[nodiscard]] const std::optional<std::string>& MessageTitle() const noexcept { return messageTitle_; }

  // The single message when exactly one was sent, else (also for none) the plural one, with
  // "{0}" filled by the noun of `type`. A type without a noun throws KeyNotFoundException. The
  // catalogue's text never makes it fail: a missing message gives "" and a malformed one is
  // shown with its faulty parts as written, each with a logged warning.
  [[nodiscard]] std::string GetMessage(PendConnectionType type, int sentCount) const;

  // The JSON reader's entry: the members by the constructor's parameter names.
  template <typename Members>
  void JsonMembers(Members& m) {
    std::optional<std::string> messageTitle;
    std::optional<std::string> singleMessage;
    std::optional<std::string> pluralMessage;
    NounMap names;
    m("messageTitle", messageTitle);
    m("singleMessage", singleMessage);
    m("pluralMessage", pluralMessage);
    m("names", names);
    *this =
        SendDisplayInfo(std::move(messageTitle), std::move(singleMessage), std::move(pluralMessage), std::move(names));
  }

 private:
  NounMap names_;
  std::optional<std::string> singleMessage_;
  std::optional<std::string> pluralMessage_;
  std::optional<std::string> messageTitle_;
};

}  // namespace Kelvora::App::Data
