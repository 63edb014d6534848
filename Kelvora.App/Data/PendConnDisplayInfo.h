// PendConnDisplayInfo: the wording of the pending-connection screen and its cards, from a
// catalogue field's JSON value (CatalogueJson, member names in any case):
//
//   auto texts = field->GetJsonValue<PendConnDisplayInfo>();
//   title->SetText(texts.TitleReqIn.value_or(""));
//
// In the names, In is received by the viewer, Out sent by the viewer, Req a request, Sug a
// suggestion, Org an organisation involved. Which placeholders a text may hold is up to the
// card that formats it. Plain data: every text is none until set; nothing is checked.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Kelvora::App::Data {

class PendConnDisplayInfo final {
 public:
  // List and screen titles of each kind.
  std::optional<std::string> TitleOrgIn;
  std::optional<std::string> TitleOrgOut;
  std::optional<std::string> TitleReqIn;
  std::optional<std::string> TitleReqOut;
  std::optional<std::string> TitleSugIn;
  std::optional<std::string> TitleSugOut;
  // Labels of the detail lines: date sent, reason, main sphere, sub-spheres.
  std::optional<std::string> DateLabel;
  std::optional<std::string> ReasonLabel;
  std::optional<std::string> SphereLabel;
  std::optional<std::string> SubSpheresLabel;
  // Shown while the other party of a suggestion has not answered yet.
  std::optional<std::string> WaitingLabel;
  // Titles of the details box.
  std::optional<std::string> DetailsTitleIn;
  std::optional<std::string> DetailsTitleOut;
  // The decline (received) and withdraw (sent) confirmation: titles, then texts for a received
  // one, a received request of an organisation, a received suggestion of an organisation and a
  // sent one.
  std::optional<std::string> DeclineTitleIn;
  std::optional<std::string> DeclineTitleOut;
  std::optional<std::string> DeclineTextIn;
  std::optional<std::string> DeclineTextReqOrgIn;
  std::optional<std::string> DeclineTextSugOrgIn;
  std::optional<std::string> DeclineTextOut;
  // The opening sentence of a card.
  std::optional<std::string> StartReqIn;
  std::optional<std::string> StartReqOut;
  std::optional<std::string> StartReqContact;  // a request to somebody not a member yet
  std::optional<std::string> StartSugIn;
  std::optional<std::string> StartSugOrgIn;       // shown in an organisation's list
  std::optional<std::string> StartSugOtherOrgIn;  // introduces an organisation or carries a feature
  std::optional<std::string> StartSugOut;
  std::optional<std::string> StartSugOtherOrgOut;  // a sent one that introduces an organisation
  // Feature id -> text appended to cards of connections made through that feature.
  std::map<std::int64_t, std::string> FeatureAdditions;

  template <typename Members>
  void JsonMembers(Members& m) {
    m("TitleOrgIn", TitleOrgIn);
    m("TitleOrgOut", TitleOrgOut);
    m("TitleReqIn", TitleReqIn);
    m("TitleReqOut", TitleReqOut);
    m("TitleSugIn", TitleSugIn);
    m("TitleSugOut", TitleSugOut);
    m("DateLabel", DateLabel);
    m("ReasonLabel", ReasonLabel);
    m("SphereLabel", SphereLabel);
    m("SubSpheresLabel", SubSpheresLabel);
    m("WaitingLabel", WaitingLabel);
    m("DetailsTitleIn", DetailsTitleIn);
    m("DetailsTitleOut", DetailsTitleOut);
    m("DeclineTitleIn", DeclineTitleIn);
    m("DeclineTitleOut", DeclineTitleOut);
    m("DeclineTextIn", DeclineTextIn);
    m("DeclineTextReqOrgIn", DeclineTextReqOrgIn);
    m("DeclineTextSugOrgIn", DeclineTextSugOrgIn);
    m("DeclineTextOut", DeclineTextOut);
    m("StartReqIn", StartReqIn);
    m("StartReqOut", StartReqOut);
    m("StartReqContact", StartReqContact);
    m("StartSugIn", StartSugIn);
    m("StartSugOrgIn", StartSugOrgIn);
    m("StartSugOtherOrgIn", StartSugOtherOrgIn);
    m("StartSugOut", StartSugOut);
    m("StartSugOtherOrgOut", StartSugOtherOrgOut);
    m("FeatureAdditions", FeatureAdditions);
  }
};

}  // namespace Kelvora::App::Data
