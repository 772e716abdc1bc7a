#include "sdk/analytics/sandbox/clickhouse_upload.h"

#include <curl/curl.h>

#include <cctype>

#include <nlohmann/json.hpp>

namespace sdk::analytics::sandbox {

namespace {

constexpr const char* kInsert = "INSERT INTO vexlot.events (run_id, seq, name, time) FORMAT JSONEachRow";

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

Transport curlTransport(CurlTransportOptions options) {
  return [options](const std::string& url, const std::string& body, const std::atomic<bool>& cancel) {
    PostResult r;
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

bool isUploadEndpoint(const std::string& endpoint) {
  if (!startsWith(endpoint, "http://") && !startsWith(endpoint, "https://")) return false;
  for (unsigned char c : endpoint)
    if (c <= 0x20 || c == 0x7f) return false;
  return endpoint.find("://") + 3 < endpoint.size();
}

std::string urlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string insertUrl(const std::string& endpoint) {
  std::string base = endpoint;
  char sep = '?';
  if (base.find('?') != std::string::npos) {
    sep = '&';
  } else if (base.find('/', base.find("://") + 3) == std::string::npos) {
    base += '/';
  }
  return base + sep + "query=" + urlEncode(kInsert);
}

std::string jsonEachRow(const std::vector<StoredEvent>& events) {
  std::string body;
  body.reserve(events.size() * 96);
  for (const StoredEvent& e : events) {
    nlohmann::json row = {{"run_id", e.runId}, {"seq", e.seq}, {"name", e.name}, {"time", e.timeMs}};
    // Replacing what is not UTF-8 keeps one bad row in a tampered store from stopping every upload.
    body += row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    body += '\n';
  }
  return body;
}

std::string endpointForLog(const std::string& endpoint) {
  size_t scheme = endpoint.find("://");
  if (scheme == std::string::npos) return "(invalid address)";
  size_t hostStart = scheme + 3;
  size_t hostEnd = endpoint.find_first_of("/?#", hostStart);
  std::string authority = endpoint.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  return endpoint.substr(0, hostStart) + authority;
}

}  // namespace sdk::analytics::sandbox
