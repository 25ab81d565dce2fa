#include "host/system/fault.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace host {
namespace {

struct FaultState {
  bool armed = false;
  int succeed = 0;  // checks still to pass
  int fail = 0;     // checks still to fail; negative: fail for ever
  int fired = 0;
  int error = EIO;  // errno left by a fired fault
};

std::array<FaultState, static_cast<std::size_t>(FaultPoint::kCount)> g_faults;

FaultState& StateOf(FaultPoint point) { return g_faults[static_cast<std::size_t>(point)]; }

// The names CADHOST_STOP_AT takes, in the order of FaultPoint.
constexpr std::array<std::string_view, static_cast<std::size_t>(FaultPoint::kCount)> kPointNames = {
    "Allocation", "SetSystemVariable", "DefineLispFunction", "SaveFile", "WriteFile"};

// The check at which the program stops itself, from CADHOST_STOP_AT.
struct StopAt {
  bool set = false;
  FaultPoint point = FaultPoint::kCount;
  long remaining = 0;  // checks of the point until the stop, this one included
};

StopAt ReadStopAt() {
  StopAt stop;
  const char* text = std::getenv("CADHOST_STOP_AT");
  if (text == nullptr) return stop;
  const std::string_view value(text);
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) return stop;
  char* end = nullptr;
  const long count = std::strtol(text + colon + 1, &end, 10);
  if (end == text + colon + 1 || *end != '\0' || count < 1) return stop;
  for (std::size_t i = 0; i < kPointNames.size(); ++i) {
    if (kPointNames[i] != value.substr(0, colon)) continue;
    stop = StopAt{true, static_cast<FaultPoint>(i), count};
  }
  return stop;
}

void StopHereIfAsked(FaultPoint point) {
  static StopAt stop = ReadStopAt();
  if (!stop.set || stop.point != point || --stop.remaining != 0) return;
  (void)std::raise(SIGSTOP);
}

}  // namespace

void ArmFault(FaultPoint point, int succeed, int fail, int error) {
  StateOf(point) = FaultState{true, succeed < 0 ? 0 : succeed, fail, 0, error};
}

void DisarmFault(FaultPoint point) { StateOf(point).armed = false; }

void DisarmAllFaults() {
  for (FaultState& state : g_faults) state.armed = false;
}

bool FaultArmed(FaultPoint point) { return StateOf(point).armed; }

bool FaultFires(FaultPoint point) {
  StopHereIfAsked(point);
  FaultState& state = StateOf(point);
  if (!state.armed) return false;
  if (state.succeed > 0) {
    --state.succeed;
    return false;
  }
  if (state.fail == 0) return false;
  if (state.fail > 0) --state.fail;
  ++state.fired;
  errno = state.error;
  return true;
}

int FaultsFired(FaultPoint point) { return StateOf(point).fired; }

}  // namespace host
