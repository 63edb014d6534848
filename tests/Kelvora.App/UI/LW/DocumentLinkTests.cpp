// Which document links the document rows open: web addresses only, whatever the scheme's case.
#include <gtest/gtest.h>

#include <string>

#include "Kelvora.App/UI/LW/Base/DocumentItemScript.h"

namespace Kelvora::App::Testing {
namespace {

TEST(DocumentLinks, OnlyHttpAndHttpsLinksAreOpened) {
  struct Case {
    std::string url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/plan", true}, {"http://example.org", true},  {"HTTPS://EXAMPLE.ORG", true},
      {"javascript:alert(1)", false},     {"file:///etc/passwd", false}, {"JavaScript:void(0)", false},
      {"", false},                        {"example.org", false},        {"https:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UI::LW::Base::IsWebLink(c.url), c.opened) << c.url;
}

}  // namespace
}  // namespace Kelvora::App::Testing
