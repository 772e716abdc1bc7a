// The upload's transport on the desktop: one POST through libcurl, through the process's
// network switch like every other request.
#include <curl/curl.h>

#include "engine/network_switch.h"

#include "sdk/analytics/sandbox/clickhouse_upload.h"

namespace sdk::analytics::sandbox {

namespace {

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

Transport curlTransport(CurlTransportOptions options) {
  return [options](const std::string& url, const std::string& body, const std::atomic<bool>& cancel) {
    PostResult r;
    if (r.error = engine::NetworkSwitch::refusal(url); !r.error.empty()) return r;
    CURL* curl = curl_easy_init();
    if (!curl) {
      r.error = curl_easy_strerror(CURLE_FAILED_INIT);
      return r;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "vexlot-analytics");
    engine::NetworkSwitch::guardCurl(curl);
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
      if (!r.ok()) r.error = "HTTP " + std::to_string(r.status);
    } else {
      r.error = curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return r;
  };
}

}  // namespace sdk::analytics::sandbox
