#include "startup/profile_switch.h"

#include <optional>
#include <sstream>

#include "host/system/files.h"
#include "host/system/process.h"
#include "host/system/profiles.h"
#include "host/system/registry.h"

namespace {

enum class Owner {
  kNone,         // no process recorded (made by an older version, or its maker was stopped before it could say)
  kThisProcess,  // an earlier switch of this session, over
  kEnded,        // a session that has ended
  kRunning,      // a session that may still be using it
};

Owner TempProfileOwner() {
  const std::optional<std::wstring> owner =
      host::GetRegistryString(host::ProfileKey(kTempProfileName), kTempProfileOwnerValue);
  if (!owner) return Owner::kNone;
  if (*owner == host::ProcessIdentity()) return Owner::kThisProcess;
  return host::ProcessEnded(*owner) ? Owner::kEnded : Owner::kRunning;
}

bool TempProfileIsCurrent() { return host::SameNameIgnoringCase(host::CurrentProfileName(), kTempProfileName); }

// A temporary profile that nobody uses: not current, and not one that a
// session that may still run has just made (it is about to make it current).
bool TempProfileMayGo() {
  return host::ProfileExists(kTempProfileName) && !TempProfileIsCurrent() && TempProfileOwner() != Owner::kRunning;
}

// Why a temporary profile that is there already cannot be made anew.
std::wstring LeftoverReason() {
  const std::wstring key = std::wstring(host::kCurrentUserRootName) + L"\\" + host::ProfileKey(kTempProfileName);
  switch (TempProfileOwner()) {
    case Owner::kRunning: {
      std::wistringstream owner(
          host::GetRegistryString(host::ProfileKey(kTempProfileName), kTempProfileOwnerValue).value_or(L""));
      std::wstring pid, start, boot, hostName;
      owner >> pid >> start >> boot >> hostName;
      return key + L": in use by a session that still runs (process " + pid + L" on " + hostName + L")";
    }
    case Owner::kNone:
      return key + L": left current by a session that did not record its process";
    default:
      return key + L": left current by a session that ended; the profile it stood in for could not be made "
                   L"current again";
  }
}

// Why a change of the registry store failed; `key` names what was changed
// when the store gives no reason of its own.
std::wstring StoreFailure(std::wstring_view key) {
  std::wstring failure = host::RegistryFailure();
  if (failure.empty()) failure = std::wstring(host::kCurrentUserRootName) + L"\\" + std::wstring(key) + L": not changed";
  return failure;
}

}  // namespace

std::wstring ClearLeftoverTempProfile() {
  if (!host::ProfileExists(kTempProfileName)) return std::wstring();
  if (!TempProfileIsCurrent()) {
    if (TempProfileMayGo()) (void)host::DeleteProfile(kTempProfileName);
    return std::wstring();
  }
  if (TempProfileOwner() != Owner::kEnded) return std::wstring();
  const std::optional<std::wstring> kept =
      host::GetRegistryString(host::ProfileKey(kTempProfileName), kTempProfileKeptValue);
  if (!kept || host::SameNameIgnoringCase(*kept, kTempProfileName) || !host::ProfileExists(*kept) ||
      !host::MakeProfileCurrent(*kept))
    return std::wstring();
  (void)host::DeleteProfile(kTempProfileName);
  return host::CurrentProfileName();
}

bool ProfileSwitch::SwitchToTempProfile(std::wstring* profileKey) {
  profileKey->clear();
  reason_.clear();
  std::optional<std::wstring> key = host::ProfileRegistryKey(profile_);
  if (!key) return false;
  *profileKey = *key;
  const std::wstring temp = host::ProfileKey(kTempProfileName);
  // A leftover of an earlier run that ended badly; it may well not exist.
  if (TempProfileMayGo() && !host::DeleteProfile(kTempProfileName)) reason_ = StoreFailure(temp);
  switched_ = true;
  if (host::ProfileExists(kTempProfileName)) {
    if (reason_.empty()) reason_ = LeftoverReason();
    return false;
  }
  // Whose the copy is, before it is made current: a later session that
  // finds it current after this process ended puts the user's profile back.
  if (!host::CopyProfile(profile_, kTempProfileName, kTempProfileDescription) ||
      !host::SetRegistryString(temp, kTempProfileOwnerValue, host::ProcessIdentity()) ||
      !host::SetRegistryString(temp, kTempProfileKeptValue, profile_) || !host::MakeProfileCurrent(kTempProfileName)) {
    reason_ = StoreFailure(temp);
    return false;
  }
  return true;
}

bool ProfileSwitch::Restore() {
  if (!switched_) return true;
  switched_ = false;
  const bool made_current = host::SameNameIgnoringCase(host::CurrentProfileName(), profile_) ||
                            host::MakeProfileCurrent(profile_);
  // Another session starting at the same moment may have made its own
  // temporary copy current since, or be about to: it is that session's to
  // delete, and this one leaves it alone.
  if (TempProfileMayGo()) (void)host::DeleteProfile(kTempProfileName);
  return made_current;
}

std::wstring SupportPathSubkey(std::wstring_view profileKey) {
  const std::wstring_view root = host::kCurrentUserRootName;
  if (profileKey.size() <= root.size() || profileKey.substr(0, root.size()) != root ||
      profileKey[root.size()] != L'\\')
    return std::wstring();
  return std::wstring(profileKey.substr(root.size() + 1)) + L"\\" + host::kProfileGeneralKey;
}

bool ReadProfileSupportPath(std::wstring* value, std::wstring_view subkey) {
  value->clear();
  std::optional<std::wstring> read = host::GetRegistryString(subkey, host::kSupportPathValue);
  if (!read) return false;
  *value = std::move(*read);
  return true;
}

bool WriteProfileSupportPath(std::wstring_view value, std::wstring_view subkey) {
  if (!host::RegistryKeyExists(subkey)) return false;
  const std::optional<std::wstring> old = host::GetRegistryString(subkey, host::kSupportPathValue);
  if (host::SetRegistryString(subkey, host::kSupportPathValue, value)) return true;
  if (old)
    (void)host::SetRegistryString(subkey, host::kSupportPathValue, *old);
  else
    (void)host::DeleteRegistryValue(subkey, host::kSupportPathValue);
  return false;
}
