// The consent sandbox: geography decides, answers persist in its own store, failures are
// reported through the callbacks, and every callback arrives once, on the worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/sqlite_store.h"
#include "sdk/consent/sandbox/consent_store.h"
#include "sdk/consent/sandbox/sandbox_consent.h"

namespace {

using namespace sdk::consent;
using sandbox::Choice;
using sandbox::Geography;
using sandbox::SandboxConsent;
using sandbox::SandboxOptions;

// Drives the consent service as a game would: request an update, load a form, show it, then answer
// or dismiss it, checking the status between steps. The helpers update and load turn the
// callbacks, which come from the service's worker thread, into plain return values by blocking on
// a promise. Later tests open ConsentStore directly, to see what becomes of its file after damage,
// a kill or a foreign file in its place. Objects that callbacks or the log refer to are declared
// so that they outlive that use.
constexpr const char* kTestDevice = "0123456789ABCDEF0123456789ABCDEF";

// A folder of its own for each instance: the process id keeps parallel runs apart, the counter
// keeps instances within one run apart. Declare it before whatever opens files in it, so that it
// is destroyed, and the folder removed, last.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("vexlot-consent-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the test program.
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const char* name) const { return (path / name).string(); }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

ConsentRequestParameters request(DebugGeography geo = DebugGeography::Disabled, std::vector<std::string> ids = {}) {
  ConsentRequestParameters p;
  p.consentDebugSettings.debugGeography = geo;
  p.consentDebugSettings.testDeviceHashedIds = std::move(ids);
  return p;
}

// Runs an update and waits for its completion; returns its error, if any.
std::optional<FormError> update(SandboxConsent& s, const ConsentRequestParameters& p = request()) {
  // The callback refers to this local promise, which is sound because get() does not return before
  // the value is set. A callback that never comes hangs the test, and a second one would make
  // set_value throw. Not for use inside a callback: the worker would be waiting for itself.
  std::promise<std::optional<FormError>> done;
  s.requestConsentInfoUpdate(p, [&](std::optional<FormError> e) { done.set_value(e); });
  return done.get_future().get();
}

// Waits as update does, and returns both callback arguments: a form on success, an error on
// failure.
std::pair<std::shared_ptr<ConsentForm>, std::optional<FormError>> load(SandboxConsent& s) {
  std::promise<std::pair<std::shared_ptr<ConsentForm>, std::optional<FormError>>> done;
  s.loadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) { done.set_value({f, e}); });
  return done.get_future().get();
}

TEST(ConsentSandbox, GeographyDecidesWhetherConsentIsRequired) {
  struct Case {
    Geography real;
    DebugGeography debug;
    bool listed;
    ConsentStatus status;
    bool form;
  } cases[] = {
      {Geography::EEA, DebugGeography::Disabled, false, ConsentStatus::Required, true},
      {Geography::Other, DebugGeography::Disabled, false, ConsentStatus::NotRequired, false},
      {Geography::Other, DebugGeography::EEA, true, ConsentStatus::Required, true},
      {Geography::Other, DebugGeography::EEA, false, ConsentStatus::NotRequired, false},  // not a test device
      {Geography::EEA, DebugGeography::NotEEA, true, ConsentStatus::NotRequired, false},
  };
  // A debug geography counts only for a listed test device. With the real geography Other and
  // debug EEA, the listed device gets Required and a form; the same device unlisted gets
  // NotRequired and none.
  for (const Case& c : cases) {
    SandboxOptions o;
    o.geography = c.real;
    o.deviceId = kTestDevice;
    SandboxConsent s(o);
    // Before the first update nothing is known, even where the real geography is EEA.
    EXPECT_EQ(s.consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(s.isConsentFormAvailable());
    // A foreign id is always in the list, so the unlisted cases show that ids are compared, not
    // merely that the list is empty.
    std::vector<std::string> ids{"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"};
    if (c.listed) ids.push_back(kTestDevice);
    EXPECT_FALSE(update(s, request(c.debug, ids)));
    EXPECT_EQ(s.consentStatus(), c.status) << sandbox::toString(c.real) << " debug " << static_cast<int>(c.debug) << " listed " << c.listed;
    EXPECT_EQ(s.isConsentFormAvailable(), c.form);
  }
}

// The sandbox's notes, which come from its worker thread.
struct Notes {
  std::mutex mutex;
  std::vector<std::string> lines;
  // The function returned holds a pointer to this object, so Notes must outlive the service that
  // logs to it.
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    };
  }
  // Returns a copy made under the lock, so a test can go through it while the worker adds lines.
  std::vector<std::string> operator()() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

TEST(ConsentSandbox, AnswerIsKeptInItsOwnStoreAcrossRunsUntilReset) {
  TempDir dir;
  SandboxOptions o;
  o.geography = Geography::EEA;
  o.storePath = dir.file("consent.db");
  Notes noted;
  o.log = noted.sink();
  std::string device;
  {
    // The block ends this service before the next one opens the same file, as a restart of the
    // game would.
    SandboxConsent s(o);
    device = s.deviceId();
    // No deviceId was set in the options, so the service made this one itself; the next run must
    // find the same.
    EXPECT_EQ(device.size(), 32u);
    ASSERT_FALSE(update(s));
    auto [form, error] = load(s);
    ASSERT_TRUE(form);
    std::promise<std::optional<FormError>> dismissed;
    form->show([&](std::optional<FormError> e) { dismissed.set_value(e); });
    // The form counts as showing as soon as show returns; there is no need to wait for the worker.
    EXPECT_TRUE(s.formShowing());
    EXPECT_TRUE(s.answer(Choice::DoNotConsent));
    // Waits for the dismissal before the notes and the status are read, since both depend on work
    // done by the worker.
    EXPECT_FALSE(dismissed.get_future().get());
    EXPECT_EQ(noted(), std::vector<std::string>{"consent: answer stored: do_not_consent (purposes 0000)"});
    EXPECT_EQ(s.consentStatus(), ConsentStatus::Obtained);
    EXPECT_FALSE(s.formShowing());
  }
  {
    SandboxConsent again(o);  // the next launch
    EXPECT_EQ(again.deviceId(), device);
    EXPECT_EQ(again.consentStatus(), ConsentStatus::Obtained) << "the last status is known before the update";
    EXPECT_EQ(again.storedChoice(), Choice::DoNotConsent);
    // A new update must not turn a stored answer back into Required, though the geography still
    // asks for consent.
    ASSERT_FALSE(update(again));
    EXPECT_EQ(again.consentStatus(), ConsentStatus::Obtained);
  }
  // Reset drops the stored answer when the service starts, so the status goes back to Unknown and
  // the next update asks again.
  o.reset = true;
  SandboxConsent reset(o);
  EXPECT_EQ(reset.consentStatus(), ConsentStatus::Unknown);
  EXPECT_FALSE(reset.storedChoice());
  ASSERT_FALSE(update(reset));
  EXPECT_EQ(reset.consentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(std::filesystem::exists(dir.file("prefs.db"))) << "the game's preferences are not the sandbox's";
}

TEST(ConsentSandbox, FailuresComeBackThroughTheCallbacks) {
  SandboxOptions offline;
  offline.geography = Geography::EEA;
  offline.online = [] { return false; };
  SandboxConsent s(offline);
  auto e = update(s);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code, FormError::Code::Network);
  EXPECT_NE(describe(*e).find("network error"), std::string::npos);
  // A failed update leaves the status as it was.
  EXPECT_EQ(s.consentStatus(), ConsentStatus::Unknown);
  EXPECT_TRUE(load(s).second) << "no form before a successful update";

  SandboxOptions badLoad;
  badLoad.geography = Geography::EEA;
  // Only the load fails: the update before it succeeds, so the error can't come from a missing
  // update.
  badLoad.failLoad = true;
  SandboxConsent l(badLoad);
  ASSERT_FALSE(update(l));
  auto [noForm, loadError] = load(l);
  EXPECT_FALSE(noForm);
  EXPECT_TRUE(loadError);

  SandboxOptions badShow;
  badShow.geography = Geography::EEA;
  badShow.failShow = true;
  SandboxConsent sh(badShow);
  ASSERT_FALSE(update(sh));
  auto form = load(sh).first;
  ASSERT_TRUE(form);
  std::promise<std::optional<FormError>> dismissed;
  form->show([&](std::optional<FormError> err) { dismissed.set_value(err); });
  // A form that can't be shown reports through the same callback as a dismissal, with an error,
  // and does not stay marked as showing.
  EXPECT_TRUE(dismissed.get_future().get());
  EXPECT_FALSE(sh.formShowing());
}

TEST(ConsentSandbox, AFormShowsOnceAndDismissingLeavesConsentRequired) {
  SandboxOptions o;
  o.geography = Geography::EEA;
  SandboxConsent s(o);
  ASSERT_FALSE(update(s));
  auto form = load(s).first;
  // Atomic because the worker raises it while the test thread reads it.
  std::atomic<int> calls{0};
  form->show([&](std::optional<FormError>) { ++calls; });
  EXPECT_TRUE(s.answer(Choice::Consent));
  // Lets queued callbacks finish first, so a callback wrongly made twice would be counted.
  s.waitIdle();
  EXPECT_EQ(calls, 1);
  // Answered: a second show of the same form is refused.
  std::promise<std::optional<FormError>> again;
  form->show([&](std::optional<FormError> e) { again.set_value(e); });
  EXPECT_TRUE(again.get_future().get());
  EXPECT_FALSE(s.dismiss()) << "nothing on screen";

  // With no storePath, this service knows nothing of the answer given to the other one and
  // requires consent anew.
  SandboxConsent fresh(o);
  ASSERT_FALSE(update(fresh));
  auto f2 = load(fresh).first;
  f2->show([](std::optional<FormError>) {});
  // Dismissing closes the form without a choice, so the status is still Required and the form can
  // be asked for again.
  EXPECT_TRUE(fresh.dismiss());
  EXPECT_EQ(fresh.consentStatus(), ConsentStatus::Required);
}

TEST(ConsentSandbox, CallbacksArriveOnTheWorkerNeverInsideTheCall) {
  SandboxOptions o;
  o.geography = Geography::EEA;
  o.latency = std::chrono::milliseconds(5);
  SandboxConsent s(o);
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> returned{false};
  std::promise<std::thread::id> where;
  // The caller holds the gate until it has seen the call return, so a slow caller (a loaded
  // machine) cannot be mistaken for a callback made inside the call.
  std::mutex gate;
  // Locked before the call, so a callback on the worker has to wait at the gate until the test has
  // set returned.
  std::unique_lock hold(gate);
  s.requestConsentInfoUpdate(request(), [&](std::optional<FormError>) {
    // A callback on the calling thread must not take the gate, which that thread already holds: it
    // would deadlock. It skips the check, and the comparison of thread ids at the end fails
    // instead.
    if (std::this_thread::get_id() != caller) {
      std::lock_guard wait(gate);
      EXPECT_TRUE(returned.load()) << "called inside requestConsentInfoUpdate";
    }
    where.set_value(std::this_thread::get_id());
  });
  // Set before the gate opens, so the waiting callback is sure to see it.
  returned = true;
  hold.unlock();
  EXPECT_NE(where.get_future().get(), caller);
}

TEST(ConsentSandbox, ManyThreadsAtOnce) {
  SandboxOptions o;
  o.geography = Geography::EEA;
  SandboxConsent s(o);
  std::atomic<int> completions{0}, loaded{0};
  std::vector<std::thread> threads;
  // 4 threads with 25 updates each make 100 completions, and each successful one loads one form,
  // hence 100 for both counts.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        s.requestConsentInfoUpdate(request(), [&](std::optional<FormError> e) {
          ++completions;
          if (e) return;
          // Called from within a callback, on the worker: the service has to accept new work there
          // without blocking. The lambdas refer only to locals of the test, not of the loop, as
          // they may run after the loop has ended.
          s.loadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) {
            if (!f) return;
            ++loaded;
            f->show([](std::optional<FormError>) {});
            // Dismissed in the same callback that showed it, so no form is left on screen when the
            // next one is shown.
            s.dismiss();
          });
        });
        (void)s.consentStatus();
        (void)s.isConsentFormAvailable();
      }
    });
  for (auto& t : threads) t.join();
  // Joining only ends the posting of updates; this also waits for the loads that the callbacks
  // themselves queued.
  s.waitIdle();
  EXPECT_EQ(completions, 100);
  EXPECT_EQ(loaded, 100);
  EXPECT_FALSE(s.formShowing());
}

// The store is opened on the service's worker, so making the service does not wait for it (the
// game makes it before its first frame); a store that cannot be had at all (a folder in its
// place) leaves the service answering, its answers kept for this run only, with one note.
TEST(ConsentSandbox, AStoreThatCannotBeHadLeavesTheServiceKeepingAnswersInMemory) {
  TempDir dir;
  // A folder at the store's path can't be opened as a database.
  std::filesystem::create_directory(dir.file("consent.db"));
  SandboxOptions o;
  o.geography = Geography::EEA;
  o.storePath = dir.file("consent.db");
  Notes noted;
  o.log = noted.sink();
  SandboxConsent s(o);
  ASSERT_FALSE(update(s));
  EXPECT_EQ(s.consentStatus(), ConsentStatus::Required);
  auto [form, error] = load(s);
  ASSERT_TRUE(form);
  std::promise<std::optional<FormError>> dismissed;
  form->show([&](std::optional<FormError> e) { dismissed.set_value(e); });
  EXPECT_TRUE(s.answer(Choice::Consent));
  EXPECT_FALSE(dismissed.get_future().get());
  EXPECT_EQ(s.consentStatus(), ConsentStatus::Obtained);
  EXPECT_EQ(s.storedChoice(), Choice::Consent);
  const std::vector<std::string> notes = noted();
  ASSERT_EQ(notes.size(), 2u);
  // rfind from position 0 matches only at the start, so this is a prefix test; the reason that
  // follows may vary but has to name the file.
  EXPECT_EQ(notes[0].rfind("consent: answers are not kept after this run: ", 0), 0u) << notes[0];
  EXPECT_NE(notes[0].find("consent.db"), std::string::npos) << notes[0];
}

TEST(ConsentStore, ADamagedFileIsMovedAsideAndAFreshStoreStarted) {
  TempDir dir;
  std::string path = dir.file("consent.db");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // store opens the file.
  std::ofstream(path) << "this is not a database, just text long enough to be looked at by sqlite........";
  std::string warning;
  auto store = sandbox::ConsentStore::open(path, &warning);
  EXPECT_NE(warning.find("moved it to"), std::string::npos) << warning;
  EXPECT_TRUE(store->set("choice", "consent"));
  // Closes the store, so the value read next comes from the file and not from memory.
  store.reset();
  EXPECT_EQ(sandbox::ConsentStore::open(path)->get("choice"), "consent");
  int aside = 0;
  // Each matching name adds 1. Exactly one file set aside also shows that the second open accepted
  // the fresh store.
  for (auto& e : std::filesystem::directory_iterator(dir.path)) aside += e.path().filename().string().find(".corrupt-") != std::string::npos;
  EXPECT_EQ(aside, 1);
}

TEST(ConsentStore, AnAnswerReportedSavedSurvivesAKill) {
  TempDir dir;
  std::string path = dir.file("consent.db");
  // The child saves and kills itself; the parent then reads the file as the next launch would.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = sandbox::ConsentStore::open(path);
    // SIGKILL runs no destructors and flushes nothing, so only what set had already committed can
    // be read afterwards.
    if (store->set("choice", "custom") && store->set("purposes", "0110")) raise(SIGKILL);
    // Leaves without running destructors: the child's copy of dir would otherwise delete the
    // folder the parent is about to read.
    _exit(1);  // the write failed
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Death by SIGKILL proves that both writes reported success; a failed write ends in exit code 1
  // instead.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not get to kill itself";
  auto store = sandbox::ConsentStore::open(path);
  EXPECT_EQ(store->get("choice"), "custom");
  EXPECT_EQ(store->get("purposes"), "0110");
}

TEST(ConsentStore, OpensDefensively) {
  TempDir dir;
  const std::string path = dir.file("consent.db");
  {
    // Another program's database in its place is moved aside, not adopted.
    auto other = engine::SqliteStore::open(path, {"CREATE TABLE consent (key TEXT, value TEXT, extra BLOB)"});
    // The row uses the store's own key, so if the file were adopted, get("choice") below would
    // return "consent" and the test would fail.
    ASSERT_EQ(other->exec("INSERT INTO consent VALUES ('choice', 'consent', NULL)"), 0);
  }
  std::string notes;
  EXPECT_FALSE(sandbox::ConsentStore::open(path, &notes)->get("choice"));
  EXPECT_NE(notes.find("moved it to"), std::string::npos) << notes;

  // A link in its place is refused, whatever it points at.
  const std::string linked = dir.file("linked.db");
  // The link points at the fresh store just made at path, a valid one, so the refusal can only be
  // due to the link itself.
  std::filesystem::create_symlink(path, linked);
  EXPECT_THROW(sandbox::ConsentStore::open(linked), engine::StoreError);
}

}  // namespace
