// Through libcurl, loaded at the first query (the desktop tools'; a page has none).
#include "app/levels/clickhouse_query.h"

#include <stdexcept>

#include "engine/curl_library.h"
#include "engine/web_address.h"

namespace levels {

namespace {

// Milliseconds, for the whole transfer from connecting to the last byte.
constexpr long kQueryTimeoutMs = 120000;

struct Answer {
  std::string body;
  size_t max = 0;
  bool tooLong = false;
};

// libcurl's write callback. Returning fewer bytes than were offered makes libcurl stop the
// transfer with a write error, so 0 ends a long answer early. The limit is inclusive: with max 10
// and 8 bytes held, a chunk of 2 is kept and a chunk of 3 is refused whole.
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Answer*>(user);
  if (a->body.size() + size * count > a->max) {
    a->tooLong = true;
    return 0;
  }
  a->body.append(data, size * count);
  return size * count;
}

}  // namespace

std::string clickHouseQuery(const std::string& url, const std::string& sql, size_t maxAnswer) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) throw std::runtime_error("--clickhouse: not an http or https address");
  // The studio's tools talk to servers on this machine only.
  if (!engine::hostIsLoopback(url)) throw std::runtime_error("--clickhouse: only a loopback address (127.0.0.1, localhost, [::1]) is reachable");
  std::string why;
  const engine::CurlLibrary* lib = engine::curlLibrary(&why);
  if (!lib) throw std::runtime_error(why);
  CURL* curl = lib->easyInit();
  if (!curl) throw std::runtime_error("cannot start a transfer");
  Answer answer;
  answer.max = maxAnswer;
  lib->setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which does not go well with a program that
  // has several threads.
  lib->setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Setting the fields makes the request a POST. libcurl keeps this pointer and copies nothing, so
  // sql must stay alive until perform returns.
  lib->setopt(curl, CURLOPT_POSTFIELDS, sql.c_str());
  lib->setopt(curl, CURLOPT_TIMEOUT_MS, kQueryTimeoutMs);
  lib->setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  lib->setopt(curl, CURLOPT_WRITEDATA, &answer);
  CURLcode rc = lib->perform(curl);
  long status = 0;
  lib->getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  lib->cleanup(curl);
  // Checked before rc: a refused chunk also fails the transfer, and the write error would hide the
  // real cause.
  if (answer.tooLong) throw std::runtime_error("ClickHouse's answer is longer than " + std::to_string(maxAnswer) + " bytes");
  if (rc != CURLE_OK) throw std::runtime_error(std::string("ClickHouse query failed: ") + lib->strerror(rc));
  // An HTTP error is still a completed transfer to libcurl, so the status needs its own check.
  if (status != 200) throw std::runtime_error("ClickHouse answered " + std::to_string(status) + ": " + answer.body.substr(0, 200));
  return answer.body;
}

}  // namespace levels
