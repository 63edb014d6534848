// FakeNativeDialogs: records the dialogs shown and the gallery picks asked for; a test
// answers them by hand or scripts the answers.
//
//   auto answer = dialogs.ShowDialog("Delete", "Sure?", {"Yes", "No"});
//   fake.Press("Yes");                          // or fake.Dismiss()
//   fake.ScriptDialogAnswer("No");              // the next dialog is answered on the main thread
//   fake.ScriptPick(texture);                   // the next gallery pick yields texture (null: cancelled)
//
// Hand answers complete the oldest pending dialog or pick at once, on the calling thread;
// scripted answers are posted to the MainThreadQueue. Awaiters resume on their own contexts.
// Thread rule: main thread.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Services/NativeDialogs.h"

namespace Platform {

struct ShownDialog {
  std::string title;
  std::string message;
  std::vector<std::string> actions;
};

class FakeNativeDialogs final : public NativeDialogs {
 public:
  [[nodiscard]] Task<std::optional<std::string>> ShowDialog(std::string title, std::string message,
                                                            std::vector<std::string> actions) override;
  [[nodiscard]] Task<std::shared_ptr<Texture>> PickGalleryImage() override;

  // --- for tests ---
  [[nodiscard]] const std::vector<ShownDialog>& Dialogs() const { return dialogs_; }
  [[nodiscard]] std::size_t PendingDialogs() const { return pendingDialogs_.size(); }
  // Presses the button `label` of the oldest pending dialog; InvalidOperationException when
  // there is none or it has no such button.
  void Press(const std::string& label);
  // Dismisses the oldest pending dialog without a button.
  void Dismiss();
  // Answers the next dialog shown (nothing: dismissed), in the order scripted.
  void ScriptDialogAnswer(std::optional<std::string> label);

  [[nodiscard]] int PickCount() const { return pickCount_; }
  [[nodiscard]] std::size_t PendingPicks() const { return pendingPicks_.size(); }
  // Completes the oldest pending pick (null: cancelled).
  void CompletePick(std::shared_ptr<Texture> picture);
  void ScriptPick(std::shared_ptr<Texture> picture);

 private:
  struct PendingDialog {
    ShownDialog dialog;
    TaskCompletionSource<std::optional<std::string>> answer;
  };

  std::vector<ShownDialog> dialogs_;
  std::deque<PendingDialog> pendingDialogs_;
  std::deque<std::optional<std::string>> scriptedAnswers_;
  int pickCount_ = 0;
  std::deque<TaskCompletionSource<std::shared_ptr<Texture>>> pendingPicks_;
  std::deque<std::shared_ptr<Texture>> scriptedPicks_;
};

}  // namespace Platform
