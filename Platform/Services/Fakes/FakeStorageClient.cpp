/*
 * Simulates an object store and a credentials source in memory, with answers that pass through a
 * gate able to delay them or turn them into failures. An operation builds success and failure
 * callbacks around one completion source, hands both to Answer, and returns the task.
 */
#include "Platform/Services/Fakes/FakeStorageClient.h"

#include <utility>

#include "Platform/Core/Format.h"

namespace Platform {

void FakeAnswerGate::Hold() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void FakeAnswerGate::Release() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
    // Taken under the lock but run after it, in the order held, so an answer may lead to further
    // calls on the gate.
    held.swap(held_);
  }
  for (auto& answer : held) answer();
}

// Replaces any failure still outstanding. With times 2, the next two answers fail and the third
// goes through.
void FakeAnswerGate::FailNext(std::exception_ptr failure, int times) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
  failTimes_ = times;
}

void FakeAnswerGate::Answer(std::function<void()> answer, std::function<void(std::exception_ptr)> fail) {
  std::unique_lock lock(mutex_);
  // The outcome is fixed here, before the hold check, so a held answer uses up one failure now and
  // keeps it until Release.
  if (failTimes_ > 0) {
    --failTimes_;
    auto failure = failure_;
    answer = [fail = std::move(fail), failure] { fail(failure); };
  }
  if (holding_) {
    held_.push_back(std::move(answer));
    return;
  }
  // Unlocked first, because completing a task may run code that comes back to this gate and would
  // block on the mutex.
  lock.unlock();
  answer();
}

void FakeStorageClient::Put(const std::string& bucket, const std::string& key, std::string bytes,
                            std::string contentType) {
  std::lock_guard lock(mutex_);
  objects_[{bucket, key}] = {std::move(bytes), std::move(contentType)};
}

void FakeStorageClient::SetShortBody(const std::string& key, std::int64_t declaredLength) {
  std::lock_guard lock(mutex_);
  shortBodies_[key] = declaredLength;
}

void FakeStorageClient::SetNoBody(const std::string& key) {
  std::lock_guard lock(mutex_);
  noBodies_[key] = true;
}

Task<GetObjectResponse> FakeStorageClient::GetObject(std::string bucket, std::string key) {
  TaskCompletionSource<GetObjectResponse> done;
  std::optional<GetObjectResponse> response;
  {
    std::lock_guard lock(mutex_);
    ++gets_;
    const auto found = objects_.find({bucket, key});
    // The order sets precedence: a no-body mark beats a short body, which beats a stored object.
    // The first two match by key alone, in whichever bucket, even if nothing was stored.
    if (noBodies_.contains(key)) {
      response.emplace();
    } else if (const auto cut = shortBodies_.find(key); cut != shortBodies_.end()) {
      // Half the declared length is sent: 100 declared gives 50 bytes, and 101 also gives 50 by
      // integer division.
      response = GetObjectResponse{std::string(static_cast<std::size_t>(cut->second / 2), 'x'), cut->second, {}};
    } else if (found != objects_.end()) {
      const auto& [bytes, type] = found->second;
      response = GetObjectResponse{bytes, static_cast<std::int64_t>(bytes.size()), type};
    }
  }
  auto fail = [done](std::exception_ptr failure) { done.SetException(std::move(failure)); };
  if (response) {
    // The response was fixed at request time, so a Put made while the answer is held does not
    // change it.
    Answer([done, response = std::move(*response)] { done.SetResult(response); }, fail);
  } else {
    auto missing = std::make_exception_ptr(
        StorageException(Format("GetObject of \"{0}\" failed: NoSuchKey (404)", key), "NoSuchKey", 404, key));
    // A missing object is also an answer, so Hold delays it and a scripted failure replaces it.
    Answer([fail, missing] { fail(missing); }, fail);
  }
  return done.GetTask();
}

Task<> FakeStorageClient::PostObject(std::string bucket, std::string key, std::string bytes, std::string contentType,
                                     std::string acl) {
  TaskCompletionSource<> done;
  auto fail = [done](std::exception_ptr failure) { done.SetException(std::move(failure)); };
  // The object is stored when the answer runs, not when the post is made. A held post is therefore
  // not yet counted or readable, and a failed one stores nothing. The callback captures this, so
  // the client must outlive its held posts.
  Answer(
      [this, done, posted = Posted{bucket, key, bytes, contentType, acl}] {
        {
          std::lock_guard lock(mutex_);
          objects_[{posted.Bucket, posted.Key}] = {posted.Bytes, posted.ContentType};
          posted_.push_back(posted);
        }
        // Completed outside the lock, so code that reacts to the result can query the client.
        done.SetResult();
      },
      fail);
  return done.GetTask();
}

int FakeStorageClient::GetCount() const {
  std::lock_guard lock(mutex_);
  return gets_;
}

int FakeStorageClient::PostCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(posted_.size());
}

std::vector<FakeStorageClient::Posted> FakeStorageClient::PostedObjects() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

FakeCredentials::FakeCredentials(AwsCredentials credentials) : credentials_(std::move(credentials)) {}

Task<AwsCredentials> FakeCredentials::GetCredentialsAsync() {
  TaskCompletionSource<AwsCredentials> done;
  AwsCredentials credentials;
  {
    std::lock_guard lock(mutex_);
    ++requests_;
    // Copied now, so a held answer carries the credentials as they were at the request.
    credentials = credentials_;
  }
  Answer([done, credentials] { done.SetResult(credentials); },
         [done](std::exception_ptr failure) { done.SetException(std::move(failure)); });
  return done.GetTask();
}

int FakeCredentials::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace Platform
