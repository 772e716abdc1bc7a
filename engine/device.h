#pragma once
// The device: memory size, reachability, vibration, screen sleep, clock and opening addresses.
// Each value can be overridden (command line, tests); otherwise the platform backend answers
// (device_desktop.cpp, device_web.cpp).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Console;

enum class Reachability { None, Carrier, LocalNetwork };

const char* toString(Reachability r);
std::optional<Reachability> parseReachability(const std::string& s);  // "none", "carrier", "lan"

class Device {
 public:
  explicit Device(Console* console = nullptr) : console_(console) {}
  virtual ~Device() = default;

  /// System memory in MB (override, else the OS's figure).
  int memoryMB() const;
  Reachability reachability() const;
  bool online() const { return reachability() != Reachability::None; }

  /// One short vibration. Counted; the window shakes its view for each.
  void vibrate();
  int vibrationCount() const { return vibrations_; }
  /// Screen sleep timeout; negative values are the platform's "never sleep", which a browser
  /// keeps with a screen wake lock while the tab shows.
  void setSleepTimeout(int value);
  int sleepTimeout() const { return sleepTimeout_; }

  /// The local clock, shifted by the clock offset.
  std::chrono::system_clock::time_point now() const;

  /// Opens an http or https address with the system's handler (argument vector, no shell).
  /// Any other scheme, or an address with control characters, is refused with a console line.
  /// Returns true when the handler was started (or recorded, when opening is simulated).
  bool openUrl(const std::string& url);
  const std::vector<std::string>& openedUrls() const { return opened_; }

  // Overrides.
  void overrideMemoryMB(std::optional<int> mb) { memoryOverride_ = mb; }
  void overrideReachability(std::optional<Reachability> r) { reachOverride_ = r; }
  void setClockOffset(std::chrono::seconds offset) { clockOffset_ = offset; }
  /// When on, openUrl only records the address (tests, headless runs).
  void setSimulateOpen(bool on) { simulateOpen_ = on; }
  /// Called for each vibration (the window's shake).
  void setVibrationHook(std::function<void()> hook) { vibrationHook_ = std::move(hook); }

  /// Whether a url is one openUrl accepts.
  static bool isOpenableUrl(const std::string& url);

 protected:
  virtual int osMemoryMB() const;
  virtual Reachability osReachability() const;
  /// Starts the system's handler for an accepted address; false (with a console line) when it
  /// cannot be started.
  virtual bool osOpenUrl(const std::string& url);
  /// The platform's own vibration, where it has one.
  virtual void osVibrate();
  /// Keeps the screen on (or lets it sleep again), where the platform leaves that to the game.
  virtual void osKeepAwake(bool on);

 private:
  Console* console_;
  std::optional<int> memoryOverride_;
  std::optional<Reachability> reachOverride_;
  std::chrono::seconds clockOffset_{0};
  bool simulateOpen_ = false;
  int vibrations_ = 0;
  int sleepTimeout_ = 0;
  std::vector<std::string> opened_;
  std::function<void()> vibrationHook_;
};

}  // namespace engine
