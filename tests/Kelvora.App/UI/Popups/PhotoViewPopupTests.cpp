// The photo viewer: the paging buttons, the owner's name and the default profile picture, loads
// that finish late or out of order, and a member-typed name drawn as typed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/Popups/PhotoViewPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "Platform/Web/SceneSnapshot.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;
using UI::Popups::PhotoViewPopupScript;
using SpritePtr = std::shared_ptr<Platform::Sprite>;

// Returns a new sprite at each call, so comparing pointers is enough to tell which picture an
// image shows.
SpritePtr Picture() { return Platform::Sprite::Create(std::make_shared<Platform::Texture>(2, 2)); }

class PhotoView : public WidgetTest {
 protected:
  PhotoView() {
    // 501 is the plain case. The names of 502 carry tags, one of them a closing tag with no
    // opening one, for the test that draws a name as typed.
    Owner(501, "Ana", "Lima");
    Owner(502, "<b>Bo</b>", "</lit>Kay");
  }
  void Owner(std::int64_t id, const std::string& first, const std::string& last) {
    members->roles[id] = ReadRow<DbMemberRoleMaster>({{"memberRoleID", id}, {"firstName", first}, {"lastName", last}});
  }
  // Photos numbered 1, 2, ... of the owners in turn ("501/1.jpg", "502/2.jpg", ...).
  static PhotoViewPopupScript::PhotoList Photos(const std::vector<std::int64_t>& owners) {
    PhotoViewPopupScript::PhotoList photos;
    // For owners {501, 502} this gives rows 900 and 901 with num 1 and 2. The number runs through
    // the whole list and does not start again for a new owner.
    for (std::size_t i = 0; i < owners.size(); ++i)
      photos.push_back(ReadRow<DbMemberPhotos>(
          {{"rowID", 900 + i}, {"parentID", owners[i]}, {"num", i + 1}, {"status", 1}}));
    return photos;
  }
  std::shared_ptr<PhotoViewPopupScript> Open(PhotoViewPopupScript::PhotoList photos, int start,
                                             SpritePtr templatePicture = nullptr) {
    auto viewer = AppManager::Popups()->Show<PhotoViewPopupScript>();
    // Has to come before Initialize, which takes the picture found on the profile image as the
    // default; a sprite set later does not change that default.
    if (templatePicture) viewer->profileImage->SetSprite(templatePicture);
    viewer->Initialize(std::move(photos), start);
    driver.Step();
    return viewer;
  }
  // Reads the button's own flag, whatever the state of its parents.
  static bool Shown(const std::shared_ptr<Platform::Button>& button) { return button->Owner()->ActiveSelf(); }
};

TEST_F(PhotoView, TheButtonsShowOnlyWhereThereIsAPhotoToGoTo) {
  const auto single = Open(Photos({501}), 0);
  EXPECT_FALSE(Shown(single->previousButton));
  EXPECT_FALSE(Shown(single->nextButton));
  // Closed and stepped before the next viewer opens, so that the click paths below can only mean
  // the second one.
  single->Close();
  driver.Step();

  // Starts at the last index, 2, where only Previous shows. Paging back gives both buttons at 1
  // and only Next at 0, so both ends and the middle are covered.
  const auto three = Open(Photos({501, 501, 501}), 2);
  EXPECT_TRUE(Shown(three->previousButton));
  EXPECT_FALSE(Shown(three->nextButton));
  driver.Click("PhotoViewPopup/Previous");
  EXPECT_EQ(three->CurrentIndex(), 1);
  EXPECT_TRUE(Shown(three->previousButton));
  EXPECT_TRUE(Shown(three->nextButton));
  driver.Click("PhotoViewPopup/Previous");
  EXPECT_EQ(three->CurrentIndex(), 0);
  EXPECT_FALSE(Shown(three->previousButton));
  EXPECT_TRUE(Shown(three->nextButton));
  EXPECT_TRUE(Failures().empty());
}

TEST_F(PhotoView, AnOwnerWithoutAProfilePhotoShowsTheTemplatesPicture) {
  const auto templatePicture = Picture();
  const auto viewer = Open(Photos({501, 501}), 0, templatePicture);
  EXPECT_EQ(viewer->defaultProfileSprite, templatePicture);
  EXPECT_EQ(viewer->profileImage->GetSprite(), templatePicture);
  EXPECT_EQ(viewer->Title(), UI::KVText::Literal("Ana Lima"));

  // Puts another picture in place, so that finding the template's one after paging proves it was
  // set again and not just left alone.
  viewer->profileImage->SetSprite(Picture());
  driver.Click("PhotoViewPopup/Next");
  EXPECT_EQ(viewer->profileImage->GetSprite(), templatePicture);
  EXPECT_EQ(photos->requests.size(), 0U) << "no profile photo is asked for";
}

// Paging on before a load finishes: the late load is dropped, so the image ends on the photo
// of the index shown, whatever order the loads finish in; after closing, nothing is set.
TEST_F(PhotoView, QuickPagingShowsTheCurrentPhotoWhateverOrderTheLoadsFinishIn) {
  // Keeps the loads pending until the test completes them by hand, which lets it choose the order
  // in which they finish.
  photos->holdLoads = true;
  const auto viewer = Open(Photos({501, 501, 501}), 0);
  driver.Click("PhotoViewPopup/Next");
  driver.Click("PhotoViewPopup/Next");
  // All three loads must have been asked for before the test goes on to complete them by name.
  ASSERT_EQ(photos->Calls(), (std::vector<std::string>{"GetPhoto:501/1.jpg", "GetPhoto:501/2.jpg", "GetPhoto:501/3.jpg"}));

  const auto first = Picture(), second = Picture(), third = Picture();
  // The newest load finishes first and the two older ones after it. Without the check for late
  // loads the image would end on the second picture.
  photos->held["501/3.jpg"].SetResult(third);
  driver.Step();
  photos->held["501/1.jpg"].SetResult(first);
  photos->held["501/2.jpg"].SetResult(second);
  driver.Step(2);
  EXPECT_EQ(viewer->image->GetSprite(), third);

  // This load is already complete and cannot be completed twice. Removing it lets the paging
  // below, from index 2 to 1, ask for the same photo with a new pending load.
  photos->held.erase("501/2.jpg");
  driver.Click("PhotoViewPopup/Previous");
  // Kept separately, so that its sprite can still be read after the viewer has closed.
  const auto image = viewer->image;
  viewer->Close();
  driver.Step();
  photos->held["501/2.jpg"].SetResult(second);
  driver.Step(2);
  // The image still has the third picture because paging back did not clear it while the second
  // photo was loading.
  EXPECT_EQ(image->GetSprite(), third) << "a load finishing after the close is dropped";
  EXPECT_TRUE(Failures().empty());
}

TEST_F(PhotoView, AMemberTypedNameIsDrawnAsTyped) {
  Open(Photos({502}), 0);
  driver.Step();
  Platform::SceneSnapshot snapshot;
  const auto drawn = snapshot.Take();
  std::string title;
  bool styled = false;
  // Searches the drawn elements for the one whose object is called Title. Ids without a component
  // are skipped.
  for (const auto& [id, e] : drawn.items()) {
    const auto component = snapshot.Find(id);
    if (!component || component->Owner()->Name() != "Title") continue;
    // The text is under "t". The optional "r" holds lines of runs, whose second value is a flag,
    // and a single flag set to true is enough to make the title count as styled.
    title = e.at("t").get<std::string>();
    if (e.contains("r"))
      for (const auto& line : e.at("r"))
        for (const auto& run : line) styled = styled || run.at(1).get<bool>();
  }
  // Compared without the line breaks and the spaces a wrap may take.
  std::erase_if(title, [](char c) { return c == '\n' || c == ' '; });
  // The space between first and last name is gone because the step above removes it; the tags
  // themselves must all be there.
  EXPECT_EQ(title, "<b>Bo</b></lit>Kay");
  EXPECT_FALSE(styled) << "no part of the name is bold";
}

}  // namespace
}  // namespace Kelvora::App::Testing
