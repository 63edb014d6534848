/*
 * Holds the libcurl set-up, transfer options and failure wording that the transports share.
 */
#include "Platform/Services/CurlRules.h"

#include <curl/curl.h>

#include "Platform/Core/Format.h"

namespace Platform {

void CurlGlobalInit() {
  struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  };
  // A static local is initialised once even when threads race; the others wait for it.
  static GlobalInit init;
}

void ApplyCurlRules(void* handle, const CurlTimeouts& timeouts, char* errorBuffer) {
  CURL* easy = handle;
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.Connect.count()));
  // To libcurl a total of 0 means no limit.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.Total.count()));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for time-outs, which do not suit a process with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
}

std::string CurlFailureText(int code, const char* errorBuffer) {
  // The buffer stays empty when libcurl has no detail to give; the general text for the code then
  // stands in.
  std::string reason = errorBuffer != nullptr && errorBuffer[0] != '\0'
                           ? std::string(errorBuffer)
                           : std::string(curl_easy_strerror(static_cast<CURLcode>(code)));
  return Format("An error occurred while sending the request: {0}", reason);
}

}  // namespace Platform
