/*
 * Answers dialogs and gallery picks through task completion sources. A request uses up the oldest
 * scripted answer if there is one, and otherwise waits in a queue until a test completes it by
 * hand. Dialogs and picks have separate queues, each served first in, first out.
 */
#include "Platform/Services/Fakes/FakeNativeDialogs.h"

#include <algorithm>
#include <utility>

#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform {

Task<std::optional<std::string>> FakeNativeDialogs::ShowDialog(std::string title, std::string message,
                                                               std::vector<std::string> actions) {
  ShownDialog dialog{std::move(title), std::move(message), std::move(actions)};
  dialogs_.push_back(dialog);
  TaskCompletionSource<std::optional<std::string>> answer;
  // With only "No" scripted and two dialogs shown, the first gets "No" and the second goes to
  // pendingDialogs_.
  if (!scriptedAnswers_.empty()) {
    auto label = std::move(scriptedAnswers_.front());
    scriptedAnswers_.pop_front();
    MainThreadQueue::Instance().Post([answer, label = std::move(label)] { answer.SetResult(label); });
  } else {
    pendingDialogs_.push_back(PendingDialog{std::move(dialog), answer});
  }
  return answer.GetTask();
}

Task<std::shared_ptr<Texture>> FakeNativeDialogs::PickGalleryImage() {
  ++pickCount_;
  TaskCompletionSource<std::shared_ptr<Texture>> picked;
  if (!scriptedPicks_.empty()) {
    auto picture = std::move(scriptedPicks_.front());
    scriptedPicks_.pop_front();
    MainThreadQueue::Instance().Post([picked, picture = std::move(picture)] { picked.SetResult(picture); });
  } else {
    pendingPicks_.push_back(picked);
  }
  return picked.GetTask();
}

void FakeNativeDialogs::Press(const std::string& label) {
  if (pendingDialogs_.empty()) throw InvalidOperationException("No dialog is waiting for an answer.");
  auto& pending = pendingDialogs_.front();
  const auto& actions = pending.dialog.actions;
  // A label the dialog does not offer throws before anything is removed, so the dialog stays
  // pending.
  if (std::find(actions.begin(), actions.end(), label) == actions.end()) {
    throw InvalidOperationException(Format("The dialog \"{0}\" has no button \"{1}\".", pending.dialog.title, label));
  }
  // The source is copied out and the entry popped before the result is set, so code that reacts to
  // the result no longer finds this dialog pending. pending and actions refer into the popped
  // entry and must not be used after the pop.
  auto answer = pending.answer;
  pendingDialogs_.pop_front();
  answer.SetResult(label);
}

void FakeNativeDialogs::Dismiss() {
  if (pendingDialogs_.empty()) throw InvalidOperationException("No dialog is waiting for an answer.");
  auto answer = pendingDialogs_.front().answer;
  pendingDialogs_.pop_front();
  answer.SetResult(std::nullopt);
}

// Affects only dialogs shown later; one already pending still needs Press or Dismiss.
void FakeNativeDialogs::ScriptDialogAnswer(std::optional<std::string> label) {
  scriptedAnswers_.push_back(std::move(label));
}

void FakeNativeDialogs::CompletePick(std::shared_ptr<Texture> picture) {
  if (pendingPicks_.empty()) throw InvalidOperationException("No gallery pick is waiting for an answer.");
  auto picked = pendingPicks_.front();
  pendingPicks_.pop_front();
  picked.SetResult(std::move(picture));
}

void FakeNativeDialogs::ScriptPick(std::shared_ptr<Texture> picture) { scriptedPicks_.push_back(std::move(picture)); }

}  // namespace Platform
