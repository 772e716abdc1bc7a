// The upload's transport on the desktop: one POST through libcurl (loaded at the first), through the process's
// network switch like every other request.
#include "engine/curl_library.h"
#include "engine/network_switch.h"

#include "sdk/analytics/sandbox/clickhouse_upload.h"

namespace sdk::analytics::sandbox {

namespace {

// libcurl takes any return other than the full byte count as a write error, and with no callback
// it would print the answer to stdout.
size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

// A nonzero return makes libcurl abort the transfer, so perform() then returns an error code.
// Relaxed order is enough because the flag guards no other data.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

Transport curlTransport(CurlTransportOptions options) {
  engine::curlLibrary();  // here, not on the uploading thread (curl_library.h); a failure is each post's to report
  // The options are captured by value because the transport outlives this call. Each post makes
  // and frees its own handle, so nothing carries over from one to the next.
  return [options](const std::string& url, const std::string& body, const std::atomic<bool>& cancel) {
    PostResult r;
    // An empty refusal means the post may go ahead; otherwise the reason is returned with status
    // 0.
    if (r.error = engine::NetworkSwitch::refusal(url); !r.error.empty()) return r;
    const engine::CurlLibrary* lib = engine::curlLibrary(&r.error);
    if (!lib) return r;
    CURL* curl = lib->easyInit();
    if (!curl) {
      r.error = lib->strerror(CURLE_FAILED_INIT);
      return r;
    }
    curl_slist* headers = lib->slistAppend(nullptr, "Content-Type: application/x-ndjson");
    lib->setopt(curl, CURLOPT_URL, url.c_str());
    // Without this libcurl may use signals for its timeouts, which does not suit a process with
    // several threads.
    lib->setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer and does not copy the body, which must therefore stay unchanged
    // until perform() returns. The size is given separately, so the data is not measured as a C
    // string.
    lib->setopt(curl, CURLOPT_POSTFIELDS, body.data());
    lib->setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    lib->setopt(curl, CURLOPT_HTTPHEADER, headers);
    lib->setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    lib->setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    lib->setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    // Progress calls are off by default; without this line onProgress would not run and `cancel`
    // would go unnoticed.
    lib->setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->setopt(curl, CURLOPT_XFERINFODATA, &cancel);
    lib->setopt(curl, CURLOPT_USERAGENT, "vexlot-analytics");
    engine::NetworkSwitch::guardCurl(curl);
    CURLcode rc = lib->perform(curl);
    if (rc == CURLE_OK) {
      // CURLE_OK only says that an answer came, and a 500 gets here too, so the HTTP status
      // decides whether the post succeeded.
      lib->getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
      if (!r.ok()) r.error = "HTTP " + std::to_string(r.status);
    } else {
      r.error = lib->strerror(rc);
    }
    // The handle only refers to the header list, so the list is freed after the transfer, and
    // separately, since cleanup() does not free it.
    lib->slistFreeAll(headers);
    lib->cleanup(curl);
    return r;
  };
}

}  // namespace sdk::analytics::sandbox
