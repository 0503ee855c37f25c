#include "marvik/index/netdownloader.h"

#include "marvik/index/downloaderregistry.h"
#include "marvik/platform/atomicfile.h"
#include "marvik/platform/textfile.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAgent = "Marvik";
constexpr int kPollMs = 50;

// What the transfer callbacks share with the transfer loop.
struct TransferState {
  std::string* out = nullptr;
  size_t limit = 0;
  bool tooBig = false;
  // Starts at construction, so the time spent connecting counts as waiting for data too.
  Clock::time_point lastData = Clock::now();
  CPageValidators validators;  // of the answer whose headers are arriving
  std::atomic<std::uint64_t>* received = nullptr;
};

bool IsHttpSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of header line `line` when its name is `name` (ASCII case ignored), trimmed.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
  // The size test makes line[name.size()] a valid index. For the line `ETag: "a1"` and the name
  // "ETag", index 4 is the colon and the trimmed value is `"a1"`, quotes included.
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i]))) {
      return std::nullopt;
    }
  }
  std::string_view value = line.substr(name.size() + 1);
  while (!value.empty() && IsHttpSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsHttpSpace(value.back())) value.remove_suffix(1);
  return value;
}

// Keeps the validators of the answer being received. Each answer of a redirect chain starts
// with its status line, which forgets those of the answer before.
void NoteValidator(std::string_view line, CPageValidators& validators) {
  if (line.starts_with("HTTP/")) {
    validators = {};
    return;
  }
  // A value that IsSafeValue refuses empties the field, so an earlier header of the same name in
  // this answer does not survive it.
  const auto keep = [](std::string_view value, std::string& field) {
    field = CPageValidators::IsSafeValue(value) ? std::string(value) : std::string();
  };
  if (const auto etag = HeaderValue(line, "ETag")) keep(*etag, validators.strETag);
  if (const auto date = HeaderValue(line, "Last-Modified")) keep(*date, validators.strLastModified);
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const size_t n = size * count;
  state->lastData = Clock::now();
  state->received->fetch_add(n, std::memory_order_relaxed);
  // A body that ends exactly on the limit still passes. The test comes before the append, so `out`
  // never grows past the limit.
  if (state->out->size() + n > state->limit) {
    state->tooBig = true;
    return 0;  // makes libcurl fail the transfer
  }
  state->out->append(data, n);
  return n;
}

// libcurl hands over one header line per call, without a terminating null, hence the view built
// from the length.
size_t NoteHeader(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const size_t n = size * count;
  state->lastData = Clock::now();
  state->received->fetch_add(n, std::memory_order_relaxed);
  NoteValidator(std::string_view(data, n), state->validators);
  return n;
}

// The reason the last failed write of this thread gave, as the system words it.
std::string LastErrorText() { return std::error_code(errno, std::generic_category()).message(); }

std::mutex g_limitsMutex;
CTransferLimits g_defaultLimits;  // guarded by g_limitsMutex

}  // namespace

CNetDownloader::CNetDownloader() = default;

CNetDownloader::~CNetDownloader() {
  std::lock_guard lock(m_wakeMutex);
  Close();
}

int CNetDownloader::DownloadToFile(const std::string& url, const std::string& path) {
  const FileDownloadResult result = DownloadIntoFile(url, path);
  // kErrorKept gives 0 as well: an answer came, but nothing was written.
  return result == FileDownloadResult::kWritten || result == FileDownloadResult::kErrorWritten ? 1 : 0;
}

void CNetDownloader::SetDefaultLimits(const CTransferLimits& limits) {
  std::lock_guard lock(g_limitsMutex);
  g_defaultLimits = limits;
}

CTransferLimits CNetDownloader::DefaultLimits() {
  std::lock_guard lock(g_limitsMutex);
  return g_defaultLimits;
}

FileDownloadResult CNetDownloader::DownloadIntoFile(const std::string& url, const std::string& path) {
  m_strSaveError.clear();
  std::string body;
  if (DownloadToString(url, body) == 0) return FileDownloadResult::kFailed;
  // No validators were sent: "not modified" names no copy, and its empty body is no page.
  if (m_nStatus == 304) return FileDownloadResult::kFailed;
  const bool bGood = m_nStatus >= 200 && m_nStatus <= 299;
  std::error_code error;
  if (!bGood && std::filesystem::exists(path, error)) return FileDownloadResult::kErrorKept;
  if (!marvik::WriteTextFile(path, body)) {
    m_strSaveError = LastErrorText();
    return FileDownloadResult::kSaveFailed;
  }
  return bGood ? FileDownloadResult::kWritten : FileDownloadResult::kErrorWritten;
}

FileDownloadResult CNetDownloader::RevalidateIntoFile(const std::string& url, const std::string& path) {
  m_strSaveError.clear();
  return Keep(path, Revalidate(url, path), &m_strSaveError);
}

CRevalidatedPage CNetDownloader::Revalidate(const std::string& url, const std::string& path) {
  CRevalidatedPage page;
  const std::optional<CPageValidators> kept = ReadCopyValidators(path);
  const std::string headers = kept ? kept->ConditionalHeaders() : std::string();
  std::string body;
  if (Download(url, headers.empty() ? nullptr : headers.c_str(), body) == 0) return page;
  if (m_nStatus == 304) {
    // Only a copy that was named by its validators, and is still there, is the page; a 304 to a
    // request without them confirms nothing, and its empty body must not become a copy.
    std::error_code error;
    if (kept && std::filesystem::is_regular_file(path, error)) page.result = FileDownloadResult::kNotModified;
    return page;
  }
  const bool bGood = m_nStatus >= 200 && m_nStatus <= 299;
  std::error_code error;
  if (!bGood && std::filesystem::exists(path, error)) {
    page.result = FileDownloadResult::kErrorKept;
    return page;
  }
  page.bytes = marvik::ToCrLf(body);
  page.result = bGood ? FileDownloadResult::kWritten : FileDownloadResult::kErrorWritten;
  if (bGood) page.validators = m_validators;
  return page;
}

FileDownloadResult CNetDownloader::Keep(const std::string& path, const CRevalidatedPage& page,
                                        std::string* saveError) {
  if (page.result != FileDownloadResult::kWritten && page.result != FileDownloadResult::kErrorWritten) {
    return page.result;
  }
  if (!marvik::WriteFileAtomically(path, page.bytes)) {
    if (saveError != nullptr) *saveError = LastErrorText();
    return FileDownloadResult::kSaveFailed;
  }
  // After the copy: a crash in between leaves validators that do not match the new bytes,
  // which only costs one whole download.
  if (page.result == FileDownloadResult::kWritten) {
    WriteCopyValidators(path, page.bytes, page.validators);
    return FileDownloadResult::kWritten;
  }
  RemoveCopyValidators(path);
  return FileDownloadResult::kErrorWritten;
}

int CNetDownloader::DownloadToString(const std::string& url, std::string& out) { return Download(url, nullptr, out); }

int CNetDownloader::Download(const std::string& url, const char* headers, std::string& out) {
  const bool entered = CDownloaderRegistry::Enter(this, [this] {
    m_bAbort = false;
    m_nStatus = 0;
    m_validators = {};
  });
  if (!entered) return 0;
  int result = 0;
  bool opened;
  {
    std::lock_guard lock(m_wakeMutex);
    opened = !IsCancelled() && Open(kAgent) != nullptr && OpenUrl(url, headers) != nullptr;
  }
  if (opened) {
    SetOption(kOptionReceiveTimeout, m_nTimeout);
    result = Transfer(out);
  }
  {
    std::lock_guard lock(m_wakeMutex);
    Close();
  }
  CDownloaderRegistry::Leave(this);
  return result;
}

// Runs the open request to its end. Fails on any transfer error, on a wait for data longer
// than the receive time-out, on a transfer slower than the low-speed limit or longer than the
// overall one (a drip of a byte now and then resets the receive time-out for ever), on a body
// over the size limit, and on Abort().
int CNetDownloader::Transfer(std::string& out) {
  TransferState state;
  state.out = &out;
  state.limit = out.size() + m_nMaxBodyBytes;
  state.received = &s_nReceivedBytes;
  TransferSettings settings;
  settings.body = AppendBody;
  settings.header = NoteHeader;
  settings.user = &state;
  settings.maxBodyBytes = static_cast<long long>(m_nMaxBodyBytes);
  settings.lowSpeedBytes = m_limits.lowSpeedBytes;
  settings.lowSpeedSeconds = m_limits.lowSpeedSeconds;
  settings.maxMilliseconds = m_limits.maxMilliseconds;
  PrepareTransfer(settings);
  const auto timeout = std::chrono::milliseconds(m_nReceiveTimeoutMs);

  bool running = true;
  while (running) {
    if (!Perform(running)) return 0;
    if (!running) break;
    if (IsCancelled() || Clock::now() - state.lastData > timeout) return 0;
    Wait(kPollMs);
  }
  bool completed = false;
  if (!Finished(completed, m_nStatus)) return 0;
  m_validators = std::move(state.validators);
  return completed && !state.tooBig ? 1 : 0;
}

void CNetDownloader::Abort() {
  std::lock_guard lock(m_wakeMutex);
  m_bAbort = true;
  Wakeup();
}

void CNetDownloader::Shutdown() { CDownloaderRegistry::Shutdown(); }

void CNetDownloader::Resume() { CDownloaderRegistry::Resume(); }

bool CNetDownloader::IsShutDown() { return CDownloaderRegistry::IsShutDown(); }
