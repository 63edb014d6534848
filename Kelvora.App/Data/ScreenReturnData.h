// ScreenReturnData: the data that the screen being left wants back when the user returns. It
// travels in the argument list of the next load (as a shared object) and navigation moves it
// into the back-stack entry of the screen that was left.
//
//   AppManager::Screens()->AddScreenLoadSendData({std::make_shared<Data::ScreenReturnData>(items)});
//
// Thread rule: immutable once made; any thread.
#pragma once

#include <utility>
#include <vector>

#include "Kelvora.App/Data/Args.h"

namespace Kelvora::App::Data {

class ScreenReturnData final {
 public:
  explicit ScreenReturnData(std::vector<Arg> data) : Data(std::move(data)) {}
  std::vector<Arg> Data;
};

}  // namespace Kelvora::App::Data
