// KelvoraApp: the app as a desktop program, on the headless engine with stand-ins for the
// device services, drawn in a browser page served on 127.0.0.1.
//
//   KelvoraApp --remote-settings settings.json --deployment deployment.json
//   KelvoraApp --headless --data /tmp/kelvora --exit-on-screen Main      # the smoke test
//   KelvoraApp --version
//
// With the page open, the device's yes/no dialogs, date and time pickers and gallery picks (a
// file chooser) are asked in it.
// Options: --remote-settings FILE (a JSON object; its keys, in file order, are what the
// remote-settings service delivers once the first scene runs), --deployment FILE (the
// deployment values, such as the support mailbox or a local photo store), --data DIR (the data
// folder: a new or empty folder, which the app marks as its own, or one it marked before; a
// folder holding other files is refused, since the app deletes its saved files; default the
// user's, $XDG_DATA_HOME/kelvora or ~/.local/share/kelvora; the protected records live beside it
// in "<folder>-protected"), --headless (no page), --exit-on-screen NAME (exit 0 once that screen
// loaded and nothing is left to do), --version (print the app version and exit).
// Standard output gets the page's address; standard error every log message and "Loaded screen
// {0}" for each screen. Exit status: 0 when the app quit, 1 when it could not start, 2 for a
// wrong command line. SIGINT and SIGTERM end it after the current frame.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Main/ManagerFactory.h"
#include "Kelvora.App.Screens/ScreenRegistry.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Services/DataFolder.h"
#include "Platform/Services/Fakes/FakeAppEnvironment.h"
#include "Platform/Services/Fakes/FakeDisplay.h"
#include "Platform/Services/Fakes/FakeJavaBridge.h"
#include "Platform/Services/Fakes/FakeRemoteSettings.h"
#include "Platform/Services/Fakes/FakeVideoSource.h"
#include "Platform/Services/FolderProtectedStorage.h"
#include "Platform/Services/NativeDialogs.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Web/WebFrontEnd.h"

#ifndef KELVORA_APP_VERSION
#error "KELVORA_APP_VERSION must name the app version"
#endif

namespace {

namespace fs = std::filesystem;
using namespace Kelvora::App;

struct Options {
  std::optional<fs::path> remoteSettings;
  std::optional<fs::path> deployment;
  std::optional<fs::path> data;
  std::optional<std::string> exitOnScreen;
  bool headless = false;
  bool version = false;
};

// Thrown for a wrong command line or an unusable input file; the text says which.
struct StartFailure {
  std::string text;
  int status;
};

void Usage(const std::string& problem) {
  throw StartFailure{problem +
                         "\nusage: KelvoraApp [--remote-settings FILE] [--deployment FILE] [--data DIR] [--headless]\n"
                         "                  [--exit-on-screen NAME] [--version]",
                     2};
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--remote-settings") {
      options.remoteSettings = value();
    } else if (arg == "--deployment") {
      options.deployment = value();
    } else if (arg == "--data") {
      options.data = value();
    } else if (arg == "--exit-on-screen") {
      options.exitOnScreen = value();
      if (*options.exitOnScreen != Screens::IntroScene && !Platform::TryParseEnum<ScreenName>(*options.exitOnScreen))
        Usage("--exit-on-screen: no screen is named \"" + *options.exitOnScreen + "\"");
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      Usage("unknown option " + arg);
    }
  }
  return options;
}

// The remote values of a JSON object, in file order: true/false, whole numbers, numbers, texts.
Platform::FakeRemoteSettings::Values ReadRemoteSettings(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw StartFailure{"--remote-settings: cannot read " + file.string(), 2};
  nlohmann::ordered_json json;
  try {
    json = nlohmann::ordered_json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw StartFailure{"--remote-settings: " + file.string() + " is not JSON: " + e.what(), 2};
  }
  if (!json.is_object()) throw StartFailure{"--remote-settings: " + file.string() + " holds no JSON object", 2};
  Platform::FakeRemoteSettings::Values values;
  for (const auto& [key, item] : json.items()) {
    if (item.is_boolean()) {
      values.emplace_back(key, item.get<bool>());
    } else if (item.is_number_integer()) {
      values.emplace_back(key, item.get<std::int64_t>());
    } else if (item.is_number_float()) {
      values.emplace_back(key, item.get<double>());
    } else if (item.is_string()) {
      values.emplace_back(key, item.get<std::string>());
    } else {
      throw StartFailure{"--remote-settings: the value of \"" + key + "\" is not true/false, a number or a text", 2};
    }
  }
  return values;
}

// The device's dialogs: asked in the page while one is open; otherwise (and with --headless)
// answered as a user who dismisses each one. A gallery pick is a file chosen in the page (PNG or
// JPEG; any other file cancels the pick with a warning).
class PageDialogs final : public Platform::NativeDialogs {
 public:
  explicit PageDialogs(const std::unique_ptr<Platform::WebFrontEnd>& web) : web_(web) {}
  Platform::Task<std::optional<std::string>> ShowDialog(std::string title, std::string text,
                                                        std::vector<std::string> buttons) override {
    if (web_ && web_->Connected())
      return web_->Ask({{"kind", "dialog"}, {"title", title}, {"text", text}, {"buttons", buttons}});
    Platform::Log::Info(Platform::Format("Dialog \"{0}\" dismissed (no page is open)", title));
    return Platform::Task<std::optional<std::string>>::FromResult(std::nullopt);
  }
  Platform::Task<std::shared_ptr<Platform::Texture>> PickGalleryImage() override {
    if (web_ && web_->Connected()) return web_->PickImage();
    Platform::Log::Info("Gallery pick cancelled (no page is open)");
    return Platform::Task<std::shared_ptr<Platform::Texture>>::FromResult(nullptr);
  }

 private:
  const std::unique_ptr<Platform::WebFrontEnd>& web_;
};

// The native picker's values as the page's date and time inputs write them, and back: a date
// goes out as its unix seconds (of local midnight) and comes back as those of its UTC midnight,
// which the popup manager reads as that day; a time is seconds since midnight.
std::string PickerValue(std::int32_t kind, std::int64_t value) {
  char text[32];
  if (kind == 2) {
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(value / 3600 % 24), static_cast<int>(value / 60 % 60));
    return text;
  }
  const auto day = Platform::DateTimeOffset::FromUnixTimeSeconds(value).UtcDateTime().ToLocalTime();
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.Year(), day.Month(), day.Day());
  return text;
}
std::optional<std::int64_t> PickedValue(std::int32_t kind, const std::string& text) {
  int a = 0, b = 0, c = 0;
  if (kind == 2) {
    if (std::sscanf(text.c_str(), "%d:%d", &a, &b) != 2 || a < 0 || a > 23 || b < 0 || b > 59) return std::nullopt;
    return std::int64_t{a} * 3600 + b * 60;
  }
  if (std::sscanf(text.c_str(), "%d-%d-%d", &a, &b, &c) != 3) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{a}, std::chrono::month{static_cast<unsigned>(b)},
                                         std::chrono::day{static_cast<unsigned>(c)}};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_seconds{std::chrono::sys_days{date}}.time_since_epoch().count();
}

// A "showPicker" call asked in the page; the answer goes to the picker's receiver.
Platform::Task<> AskPicker(Platform::WebFrontEnd& web, std::int32_t kind, std::int64_t value, std::string receiver) {
  const char* kinds[] = {"date", "date", "time", "datetime"};
  const auto asked = web.Ask({{"kind", kinds[kind >= 1 && kind <= 3 ? kind : 1]}, {"value", PickerValue(kind, value)}});
  const auto answer = co_await asked;
  const auto picked = answer ? PickedValue(kind, *answer) : std::nullopt;
  const auto receivers = Platform::ServiceLocator::GetMessageReceivers();
  if (picked)
    receivers->Send(receiver, "ItemPicked", std::to_string(*picked));
  else
    receivers->Send(receiver, "PickerCanceled", "");
}

volatile std::sig_atomic_t stopSignal = 0;

int Run(const Options& options) {
  auto& engine = Platform::Engine::Instance();  // this thread is the main thread

  // The device services.
  Platform::ServiceLocator::SetDisplay(std::make_shared<Platform::FakeDisplay>());
  auto environment = std::make_shared<Platform::FakeAppEnvironment>();
  environment->SetVersion(KELVORA_APP_VERSION);
  environment->SetPlatform(Platform::RuntimePlatform::LinuxPlayer);
  Platform::ServiceLocator::SetAppEnvironment(environment);
  auto remote = std::make_shared<Platform::FakeRemoteSettings>();
  if (options.remoteSettings) remote->SetServiceValues(ReadRemoteSettings(*options.remoteSettings));
  remote->AnswerForceUpdate(true);
  Platform::ServiceLocator::SetRemoteSettings(remote);
  std::unique_ptr<Platform::WebFrontEnd> web;  // the page, unless --headless
  auto bridge = std::make_shared<Platform::FakeJavaBridge>();
  bridge->OnCall("showPicker", [&web](const Platform::JavaCall& call) {
    // The arguments: the kind, the list items, the preselected value and the receiver's name.
    const auto receiver = std::get<std::string>(call.args.at(3));
    if (web && web->Connected()) {
      Platform::Forget(AskPicker(*web, std::get<std::int32_t>(call.args.at(0)), std::get<std::int64_t>(call.args.at(2)),
                                 receiver));
    } else {
      Platform::ServiceLocator::GetMessageReceivers()->Send(receiver, "PickerCanceled", "");
    }
  });
  Platform::ServiceLocator::SetJavaBridge(bridge);
  Platform::ServiceLocator::SetNativeDialogs(std::make_shared<PageDialogs>(web));
  Platform::ServiceLocator::SetClipboard(std::make_shared<Platform::MemoryClipboard>());
  Platform::ServiceLocator::SetVideoSourceFactory([] { return std::make_unique<Platform::FakeVideoSource>(); });

  // The data folder and the protected records beside it.
  std::shared_ptr<Platform::LocalDataFolder> folder;
  try {
    // The per-user default is the app's by its name; a given folder must be new, empty or marked.
    folder = options.data ? std::make_shared<Platform::LocalDataFolder>(*options.data, "kelvora")
                          : std::make_shared<Platform::LocalDataFolder>(
                                Platform::LocalDataFolder::DefaultRoot("kelvora"), "kelvora", true);
  } catch (const std::exception& e) {
    throw StartFailure{std::string("cannot use the data folder: ") + e.what(), 1};
  }
  Platform::ServiceLocator::SetDataFolder(folder);
  fs::path root = folder->Path();
  if (root.filename().empty()) root = root.parent_path();
  try {
    Platform::ServiceLocator::SetProtectedStorage(std::make_shared<Platform::FolderProtectedStorage>(
        root.parent_path() / (root.filename().string() + "-protected")));
  } catch (const std::exception& e) {
    throw StartFailure{std::string("cannot use the protected storage: ") + e.what(), 1};
  }
  if (options.deployment && !Settings::LoadDeployment(*options.deployment))
    throw StartFailure{"--deployment: cannot read " + options.deployment->string(), 2};

  UI::Popups::RegisterPopupTemplates();
  UI::RegisterFieldTemplates();
  Screens::RegisterScreens();
  AppManager::SetManagerFactory(std::make_shared<Main::ManagerFactory>());

  bool screenLoaded = false;
  auto loaded = Platform::SceneManager::SceneLoaded().Subscribe([&](const Platform::Scene& scene) {
    Platform::Log::Info(Platform::Format("Loaded screen {0}", scene.Name()));
    // The service's values arrive once the first scene runs.
    if (scene.Name() == Screens::IntroScene) remote->Deliver(true);
    if (options.exitOnScreen && scene.Name() == *options.exitOnScreen) screenLoaded = true;
  });

  if (!options.headless) {
    web = std::make_unique<Platform::WebFrontEnd>();
    try {
      web->Start();
    } catch (const std::exception& e) {
      throw StartFailure{std::string("cannot serve the page: ") + e.what(), 1};
    }
    std::cout << "KelvoraApp: open " << web->Address() << " in a browser" << std::endl;
  }

  Platform::SceneManager::LoadSceneAsync(Screens::IntroScene);
  std::size_t urlsShown = 0;
  // Between two frames: the page gets what the last frame changed and hands in its input for
  // the next one.
  engine.Run(30, [&] {
    if (web) web->AfterFrame();
    for (; urlsShown < environment->OpenedUrls().size(); ++urlsShown)
      Platform::Log::Info(Platform::Format("The app opens {0}", environment->OpenedUrls()[urlsShown]));
    if (environment->QuitCount() > 0 || stopSignal != 0) return true;
    // --exit-on-screen: once the screen's load has run its course.
    if (screenLoaded && engine.IsIdle() && Platform::MainThreadQueue::Instance().Empty() &&
        Platform::ThreadPool::Instance().IsIdle())
      return true;
    if (web) web->BeforeFrame();
    return false;
  });

  if (web) web->Stop();
  loaded.Reset();
  AppManager::Reset();
  Platform::Engine::Reset();
  Settings::Reset();
  Platform::ServiceLocator::Clear();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.version) {
      std::cout << KELVORA_APP_VERSION << std::endl;
      return 0;
    }
    std::signal(SIGINT, [](int) { stopSignal = 1; });
    std::signal(SIGTERM, [](int) { stopSignal = 1; });
    return Run(options);
  } catch (const StartFailure& failure) {
    std::cerr << "KelvoraApp: " << failure.text << std::endl;
    return failure.status;
  } catch (const std::exception& e) {
    std::cerr << "KelvoraApp: " << e.what() << std::endl;
    return 1;
  }
}
