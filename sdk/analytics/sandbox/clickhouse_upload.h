#pragma once
// Upload of stored events to ClickHouse's HTTP interface: one POST per batch,
// "INSERT INTO vexlot.events (...) FORMAT JSONEachRow" with one JSON object per line; studio rows
// go the same way into the table each names ("INSERT INTO vexlot.<table> FORMAT JSONEachRow", one
// batch per table). The tables (sdk/analytics/clickhouse/events.sql) are ReplacingMergeTrees keyed
// by run id and sequence, so a batch sent twice after a lost answer still counts once.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "sdk/analytics/sandbox/event_store.h"

namespace sdk::analytics::sandbox {

struct PostResult {
  long status = 0;    ///< HTTP status; 0 when no answer arrived
  std::string error;  ///< why, when there was no answer or it was not 2xx
  [[nodiscard]] bool ok() const { return status >= 200 && status < 300; }
};

/// Sends one POST. `cancel` turning true should end the transfer early. Called on the uploader's
/// thread. The browser build brings its own.
using Transport = std::function<PostResult(const std::string& url, const std::string& body, const std::atomic<bool>& cancel)>;

struct CurlTransportOptions {
  long connectTimeoutMs = 3000;
  long totalTimeoutMs = 10000;
};
/// POST through libcurl, which the first post loads (engine/curl_library.h); a libcurl that
/// cannot be loaded fails every post with that reason.
Transport curlTransport(CurlTransportOptions options = {});

/// Whether `endpoint` is an http(s) address without spaces or control characters.
bool isUploadEndpoint(const std::string& endpoint);
/// The address ClickHouse's insert goes to: the endpoint with the query appended.
std::string insertUrl(const std::string& endpoint);
/// The same for studio rows of `table`, which must be a studio name (sdk/analytics/studio.h).
std::string studioInsertUrl(const std::string& endpoint, const std::string& table);
/// The body: one JSON object per event and line, with the row's install, version and platform.
std::string jsonEachRow(const std::vector<StoredEvent>& events);
/// The body for studio rows: per line the row's fields with "run_id", "seq", "time" and its
/// install, version and platform ("install_id", "app_version", "platform"). A row
/// whose stored fields are not a JSON object of studio names is left out and counted in `skipped`.
std::string jsonEachRow(const std::vector<StoredStudioRow>& rows, size_t& skipped);
/// The endpoint fit for a log line: scheme, host and port only (no credentials, no query).
std::string endpointForLog(const std::string& endpoint);
/// Percent-encoding for a query parameter's value.
std::string urlEncode(const std::string& text);

}  // namespace sdk::analytics::sandbox
