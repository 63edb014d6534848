// SphereFormTest: the widget fixture with a small sphere graph in the fake sphere manager and a
// pending connection to bind. Primary spheres Arts (1) and Business (2); Arts has the children
// Painting (11) and Sculpture (12), Business has Finance (21); Hobby (3) is a standard sphere
// with no parent. Hashtag rows: "#art" names Arts, "#paint" Painting, "#money" Finance,
// "#ghost" a sphere the graph lacks (999). The pending-connection limits start unset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "TovixTools.Widgets/MultiSelectDropdown.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {

class SphereFormTest : public WidgetTest {
 protected:
  using Ids = std::vector<std::int64_t>;
  static constexpr std::int64_t kArts = 1, kBusiness = 2, kHobby = 3, kPainting = 11, kSculpture = 12, kFinance = 21;

  SphereFormTest() {
    Settings::PendConnectionLimits() = {};
    const auto arts = Sphere(kArts, "Arts", 1);
    const auto business = Sphere(kBusiness, "Business", 1);
    const auto painting = Sphere(kPainting, "Painting");
    const auto sculpture = Sphere(kSculpture, "Sculpture");
    const auto finance = Sphere(kFinance, "Finance");
    Sphere(kHobby, "Hobby");
    spheres->primary = {arts, business};
    spheres->children = {{kArts, {painting, sculpture}}, {kBusiness, {finance}}};
    spheres->parents = {{kPainting, {arts}}, {kSculpture, {arts}}, {kFinance, {business}}};
    Hashtag("#art", {kArts});
    Hashtag("#paint", {kPainting});
    Hashtag("#money", {kFinance});
    Hashtag("#ghost", {999});
    connection = Client::DbRow::Create<Client::Tables::DbRequestedConnectionsMaster>(Client::DbStatusMasterKeys::Sent);
  }
  ~SphereFormTest() override { Settings::PendConnectionLimits() = {}; }

  // A sphere of the graph; category 1 is Primary, 3 Standard.
  std::shared_ptr<Client::Tables::DbSphereMaster> Sphere(std::int64_t id, const std::string& name,
                                                         std::int32_t category = 3) {
    auto row = ReadRow<Client::Tables::DbSphereMaster>({{"rowID", id},     {"sphereCategory", category},
                                                        {"name", name},    {"shortDesc", "s"},
                                                        {"eSRBRating", 0}, {"lastUpdated", "2026-01-01T00:00:00"},
                                                        {"status", 1}});
    spheres->rows[id] = row;
    return row;
  }
  std::shared_ptr<Client::Tables::DbHashtagMaster> Hashtag(const std::string& name, const Ids& sphereIDs) {
    auto row = ReadRow<Client::Tables::DbHashtagMaster>(
        {{"rowID", 500 + static_cast<int>(database->hashtags.size())}, {"name", name}, {"eSRBRating", 0}, {"status", 1}});
    row->SphereList()->SetItems(sphereIDs);
    database->hashtags[name] = row;
    return row;
  }

  [[nodiscard]] Ids Stored() const { return connection->SphereList()->Snapshot(); }
  static std::vector<std::string> OptionTexts(const TovixTools::Widgets::MultiSelectDropdown& dropdown) {
    std::vector<std::string> texts;
    for (const auto& option : dropdown.Options()) texts.push_back(option->Text());
    return texts;
  }

  std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> connection;
};

}  // namespace Kelvora::App::Testing
