// Rewriting a profile's support path while another profile is current.
//
// The support path of the user's profile is rewritten in the registry while
// a temporary copy of that profile, "LWH_TMP_PROFILE", is current, and the
// user's profile is made current again afterwards. A ProfileSwitch holds the
// switch: on every way out, also when a step failed, it makes the user's
// profile current again and deletes the temporary profile.
//
// A session that is killed or crashes while its temporary profile is current
// cannot do that. So the temporary profile's key records whose it is (the
// identity of the process that made it, host/system/process.h) and the
// user's profile it stands in for, and a later session that finds it after
// that process ended puts the user's profile back (ClearLeftoverTempProfile).
// A temporary profile of a session that may still run is never taken.
#pragma once

#include <string>
#include <string_view>

inline constexpr wchar_t kTempProfileName[] = L"LWH_TMP_PROFILE";
inline constexpr wchar_t kTempProfileDescription[] = L"Temporary profile delete if found";
// Values of the temporary profile's key: the identity of the process that
// made it, and the name of the profile it was copied from.
inline constexpr wchar_t kTempProfileOwnerValue[] = L"OwnerProcess";
inline constexpr wchar_t kTempProfileKeptValue[] = L"KeptProfile";

// Clears what a session that ended during its switch left: a temporary
// profile whose process has ended, or one that is not current and records
// no process. When it is current, the profile it was copied from is made
// current again first. Answers the name of the profile made current again;
// empty when none was (nothing was left, or what was left may still be in
// use, or names no profile to go back to, or the store refused the change).
std::wstring ClearLeftoverTempProfile();

class ProfileSwitch {
 public:
  explicit ProfileSwitch(std::wstring profileName) : profile_(std::move(profileName)) {}
  ~ProfileSwitch() { (void)Restore(); }
  ProfileSwitch(const ProfileSwitch&) = delete;
  ProfileSwitch& operator=(const ProfileSwitch&) = delete;

  // Fills `profileKey` with the profile's registry key ("HKEY_CURRENT_USER\...")
  // and makes a fresh temporary copy of the profile current, recording this
  // process and the profile in it (a leftover of an earlier run that is not
  // current is deleted first, unless a session that still runs made it).
  // False with `profileKey` empty when the profile has no key; false with
  // the key filled when the copy could not be made current, and Reason()
  // then says why.
  bool SwitchToTempProfile(std::wstring* profileKey);
  // Why the last switch failed, for the user: "PATH: reason", the registry
  // store's file and the system's words, or the temporary profile's key and
  // who holds it. Empty when nothing is known.
  const std::wstring& Reason() const { return reason_; }

  // Makes the user's profile current again and deletes the temporary
  // profile unless another session's switch has made it current since, or
  // made it anew and still runs (that session makes the user's profile
  // current again when it is done). True
  // when the user's profile was made current (or nothing was switched).
  [[nodiscard]] bool Restore();

 private:
  std::wstring profile_;
  bool switched_ = false;
  std::wstring reason_;
};

// The key below the current user's root that holds a profile's support
// path: the profile's key text without the root's name and its separator,
// followed by "\General". Empty when the text does not begin with the root.
std::wstring SupportPathSubkey(std::wstring_view profileKey);

// Reads the value "ACAD" of `subkey`; false when the key or value is missing.
bool ReadProfileSupportPath(std::wstring* value, std::wstring_view subkey);
// Sets the value "ACAD" of `subkey` to `value` in one step (the old value
// stays until the new one replaces it); false when the key is missing or
// the store could not keep the change, in which case the old value is put
// back.
[[nodiscard]] bool WriteProfileSupportPath(std::wstring_view value, std::wstring_view subkey);
