/*
 * Keeps a fixed table of named system variables, each with a type, a default and a read-only flag,
 * and answers reads and writes by name regardless of ASCII case. A read takes its value from the
 * first source that has one: a bound getter, the working drawing, the current profile for
 * CPROFILE, a value stored by an earlier write, the working folder for DWGPREFIX, and finally the
 * table default. A write is first coerced to the variable's type. It then goes to a bound setter
 * if there is one, else to the working drawing's settings, else to the stored values. Fault counts
 * per name and operation make chosen calls fail, and ResetSystemVariables clears all of this
 * state.
 */
#include "host/editor/system_variables.h"

#include <algorithm>
#include <map>
#include <cwchar>
#include <optional>
#include <utility>

#include "host/db/database.h"
#include "host/system/fault.h"
#include "host/system/files.h"
#include "host/system/profiles.h"
#include "host/system/wide_text.h"

namespace host {
namespace {

struct Variable {
  SysVarType type;
  SysVarValue initial;
  bool read_only = false;
};

// The table: every variable the add-ins read or set, with the default of a
// new drawing. DWGPREFIX defaults to the working folder, for a drawing not
// yet saved; the document binds it to the drawing's own folder.
const std::map<std::wstring, Variable>& Table() {
  static const std::map<std::wstring, Variable> table = {
      {L"ACADVER", {SysVarType::kText, std::wstring(L"25.0"), true}},
      {L"ANGBASE", {SysVarType::kReal, 0.0}},
      {L"ANGDIR", {SysVarType::kShort, std::int16_t{0}}},
      {L"AUNITS", {SysVarType::kShort, std::int16_t{0}}},
      {L"CECOLOR", {SysVarType::kText, std::wstring(L"BYLAYER")}},
      {L"CELTYPE", {SysVarType::kText, std::wstring(L"BYLAYER")}},
      {L"CLAYER", {SysVarType::kText, std::wstring(L"0")}},
      {L"CMDECHO", {SysVarType::kShort, std::int16_t{1}}},
      {L"CPROFILE", {SysVarType::kText, std::wstring(kDefaultProfileName), true}},
      {L"DWGPREFIX", {SysVarType::kText, std::wstring(), true}},
      {L"ERRNO", {SysVarType::kShort, std::int16_t{0}}},
      {L"EXPERT", {SysVarType::kShort, std::int16_t{0}}},
      {L"HIGHLIGHT", {SysVarType::kShort, std::int16_t{1}}},
      {L"LUNITS", {SysVarType::kShort, std::int16_t{2}}},
      {L"LUPREC", {SysVarType::kShort, std::int16_t{4}}},
      {L"OSMODE", {SysVarType::kShort, std::int16_t{4133}}},
      {L"PLINEGEN", {SysVarType::kShort, std::int16_t{0}}},
      {L"TEXTSTYLE", {SysVarType::kText, std::wstring(L"Standard")}},
      {L"TRUSTEDPATHS", {SysVarType::kText, std::wstring()}},
      {L"UCSICON", {SysVarType::kShort, std::int16_t{3}}},
      {L"VIEWSIZE", {SysVarType::kReal, 9.0, true}},
  };
  return table;
}

// The first `succeed` calls pass and the next `fail` calls fail. After that, calls pass again,
// unless fail started negative.
struct Fault {
  int succeed = 0;
  int fail = 0;  // negative: for ever
};

// One state shared by every call through Vars(), keyed by upper-cased name; values holds only what
// no setter or drawing took.
struct State {
  std::map<std::wstring, SysVarValue> values;
  std::map<std::wstring, SysVarBinding> bindings;
  std::map<std::pair<std::wstring, SysVarOp>, Fault> faults;
};

State& Vars() {
  static State state;
  return state;
}

std::wstring Key(std::wstring_view name) { return UpperAscii(name); }

// Spends one call of the budget. With succeed 2 and fail 1, the first two calls give false, the
// third gives true and every later one false. A negative fail never counts down, so once succeed
// is spent every call fires.
bool Fires(const std::wstring& key, SysVarOp op) {
  auto& faults = Vars().faults;
  auto it = faults.find({key, op});
  if (it == faults.end()) return false;
  Fault& f = it->second;
  if (f.succeed > 0) {
    --f.succeed;
    return false;
  }
  if (f.fail == 0) return false;
  if (f.fail > 0) --f.fail;
  return true;
}

// Variables kept by the working drawing: they follow the drawing that is
// current, and go with it when it is saved.
std::optional<SysVarValue> DrawingValue(const std::wstring& key) {
  // Gives nothing when there is no drawing, when the key is not kept by the drawing, or when its
  // record is missing; the caller then falls through to the next source.
  const db::Database* db = db::WorkingDatabase();
  if (db == nullptr) return std::nullopt;
  const db::DatabaseSettings& set = db->Settings();
  if (key == L"CLAYER") {
    const db::LayerRecord* layer = db->LayerRecordOf(db->CurrentLayer());
    return layer ? std::optional<SysVarValue>(layer->name) : std::nullopt;
  }
  if (key == L"TEXTSTYLE") {
    const db::TextStyleRecord* style = db->TextStyleRecordOf(db->CurrentTextStyle());
    return style ? std::optional<SysVarValue>(style->name) : std::nullopt;
  }
  if (key == L"CECOLOR") {
    if (set.currentColor == db::kColorByLayer) return SysVarValue(std::wstring(L"BYLAYER"));
    if (set.currentColor == db::kColorByBlock) return SysVarValue(std::wstring(L"BYBLOCK"));
    // Any other colour reads back as its number in text: colour 7 gives "7".
    return SysVarValue(std::to_wstring(set.currentColor));
  }
  if (key == L"CELTYPE") return SysVarValue(set.currentLinetype);
  if (key == L"PLINEGEN") return SysVarValue(static_cast<std::int16_t>(set.plinegen ? 1 : 0));
  if (key == L"ANGBASE") return SysVarValue(set.angleBase);
  if (key == L"ANGDIR") return SysVarValue(static_cast<std::int16_t>(set.angleClockwise ? 1 : 0));
  if (key == L"AUNITS") return SysVarValue(static_cast<std::int16_t>(set.angleUnits));
  if (key == L"VIEWSIZE") {
    const db::ViewportRecord* vp = db->ActiveViewport();
    // VIEWSIZE is the active viewport's height, so a zoom that changes that height changes this
    // variable.
    return vp ? std::optional<SysVarValue>(vp->height) : std::nullopt;
  }
  return std::nullopt;
}

bool InRange(const SysVarValue& v, int low, int high) {
  // Callers pass a value already coerced for a kShort variable, so the short alternative is
  // present.
  const std::int16_t n = std::get<std::int16_t>(v);
  return n >= low && n <= high;
}

// Writes one setting of the drawing. The drawing counts a change only when
// the value differs: giving a variable back the value it holds (a command
// restoring what it saved) leaves the drawing unchanged.
template <typename T>
bool PutSetting(db::Database& db, T db::DatabaseSettings::*setting, const T& value) {
  // Reading through the const view means the writable Settings() is reached only for a real
  // difference. The result is always true, so a caller can return it as success.
  if (std::as_const(db).Settings().*setting != value) db.Settings().*setting = value;
  return true;
}

// Sets a drawing variable; nothing when `key` is not one (or no drawing).
std::optional<bool> SetDrawingValue(const std::wstring& key, const SysVarValue& value) {
  db::Database* db = db::WorkingDatabase();
  // nullopt means "not a drawing variable" and lets the caller store the value itself; false means
  // the drawing refused it.
  if (db == nullptr) return std::nullopt;
  const db::Database& drawing = *db;
  const db::DatabaseSettings& set = drawing.Settings();
  if (key == L"CLAYER") {
    db::ObjectId layer = drawing.Layer(std::get<std::wstring>(value));
    const db::LayerRecord* record = drawing.LayerRecordOf(layer);
    // An unknown or frozen layer cannot become current.
    if (record == nullptr || record->frozen) return false;
    return db->SetCurrentLayer(layer);
  }
  if (key == L"TEXTSTYLE") {
    db::ObjectId style = drawing.TextStyle(std::get<std::wstring>(value));
    return !style.IsNull() && db->SetCurrentTextStyle(style);
  }
  if (key == L"CECOLOR") {
    // Compared upper-cased, so "bylayer" and "ByBlock" both work. Other text must be a whole
    // decimal number from 1 to 255: "12" is taken, while "0", "256" and "12a" are refused.
    std::wstring text = Key(std::get<std::wstring>(value));
    int colour = db::kColorByLayer;
    if (text == L"BYBLOCK") {
      colour = db::kColorByBlock;
    } else if (text != L"BYLAYER") {
      wchar_t* end = nullptr;
      long n = std::wcstol(text.c_str(), &end, 10);
      if (text.empty() || *end != L'\0' || n < 1 || n > 255) return false;
      colour = static_cast<int>(n);
    }
    return PutSetting(*db, &db::DatabaseSettings::currentColor, colour);
  }
  if (key == L"CELTYPE") {
    // A linetype takes the drawing's spelling of its name, and the value it
    // holds already keeps its own: "ByLayer" given back stays "ByLayer".
    const std::wstring& text = std::get<std::wstring>(value);
    if (SameIgnoringAsciiCase(text, set.currentLinetype)) return true;
    const std::wstring upper = Key(text);
    const db::LinetypeRecord* lt = drawing.LinetypeRecordOf(drawing.Linetype(text));
    // The two special names are always accepted. They take the drawing's spelling when it has a
    // record by that name, and the upper-case name otherwise; any other name must be a linetype of
    // the drawing.
    if (upper == L"BYLAYER" || upper == L"BYBLOCK")
      return PutSetting(*db, &db::DatabaseSettings::currentLinetype, lt ? lt->name : upper);
    if (lt == nullptr) return false;
    return PutSetting(*db, &db::DatabaseSettings::currentLinetype, lt->name);
  }
  if (key == L"PLINEGEN") {
    if (!InRange(value, 0, 1)) return false;
    return PutSetting(*db, &db::DatabaseSettings::plinegen, std::get<std::int16_t>(value) == 1);
  }
  // Any real is taken as the base angle, with no range check.
  if (key == L"ANGBASE") return PutSetting(*db, &db::DatabaseSettings::angleBase, std::get<double>(value));
  if (key == L"ANGDIR") {
    if (!InRange(value, 0, 1)) return false;
    return PutSetting(*db, &db::DatabaseSettings::angleClockwise, std::get<std::int16_t>(value) == 1);
  }
  if (key == L"AUNITS") {
    // Out-of-range values are refused, not clamped: AUNITS takes 0 to 4, while ANGDIR and PLINEGEN
    // take 0 or 1.
    if (!InRange(value, 0, 4)) return false;
    return PutSetting(*db, &db::DatabaseSettings::angleUnits, static_cast<int>(std::get<std::int16_t>(value)));
  }
  return std::nullopt;
}

std::wstring WorkingFolder() {
  // An unknown folder gives an empty prefix; a known one always ends in '/'.
  std::wstring folder = CurrentFolder().value_or(L"");
  if (folder.empty()) return std::wstring();
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

SysVarValue CurrentValue(const std::wstring& key, const Variable& var) {
  State& s = Vars();
  auto bound = s.bindings.find(key);
  // A getter wins over every other source; a binding that has only a setter is passed over here.
  if (bound != s.bindings.end() && bound->second.get) return bound->second.get();
  // The drawing comes before the stored values, so while a drawing is open a stored value of a
  // drawing variable is not read.
  if (std::optional<SysVarValue> drawing = DrawingValue(key)) return *drawing;
  if (key == L"CPROFILE") return CurrentProfileName();
  auto it = s.values.find(key);
  if (it != s.values.end()) return it->second;
  if (key == L"DWGPREFIX") return WorkingFolder();
  return var.initial;
}

// The value converted to the variable's type, or nothing when it cannot be.
std::optional<SysVarValue> Coerce(SysVarType type, const SysVarValue& value) {
  // Only kReal widens, so a short 3 becomes 3.0. A real given to a kShort variable is refused, and
  // so is a number given to a text one.
  switch (type) {
    case SysVarType::kShort:
      if (auto* v = std::get_if<std::int16_t>(&value)) return *v;
      return std::nullopt;
    case SysVarType::kReal:
      if (auto* v = std::get_if<double>(&value)) return *v;
      if (auto* v = std::get_if<std::int16_t>(&value)) return static_cast<double>(*v);
      return std::nullopt;
    case SysVarType::kText:
      if (auto* v = std::get_if<std::wstring>(&value)) return *v;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// A short or a real reads as a double; text gives 0.
double SysVarResult::Number() const {
  if (auto* v = std::get_if<std::int16_t>(&value)) return *v;
  if (auto* v = std::get_if<double>(&value)) return *v;
  return 0.0;
}

std::int16_t SysVarResult::Short() const {
  if (auto* v = std::get_if<std::int16_t>(&value)) return *v;
  return 0;
}

std::wstring SysVarResult::Text() const {
  if (auto* v = std::get_if<std::wstring>(&value)) return *v;
  return std::wstring();
}

SysVarResult GetSystemVariable(std::wstring_view name) {
  const std::wstring key = Key(name);
  auto it = Table().find(key);
  // An unknown name and a fired read fault both give a default-built result. Only known names
  // consult the fault, so an unknown name spends none of its count.
  if (it == Table().end() || Fires(key, SysVarOp::kGet)) return SysVarResult{};
  return SysVarResult{Status::kNormal, CurrentValue(key, it->second)};
}

Status SetSystemVariable(std::wstring_view name, const SysVarValue& value) {
  const std::wstring key = Key(name);
  auto it = Table().find(key);
  if (it == Table().end()) return Status::kError;
  std::optional<SysVarValue> typed = Coerce(it->second.type, value);
  if (!typed) return Status::kError;
  State& s = Vars();
  auto bound = s.bindings.find(key);
  // A setter makes even a read-only table entry writable. A getter without a setter makes any
  // variable read-only.
  const bool has_setter = bound != s.bindings.end() && bound->second.set;
  const bool bound_read_only = bound != s.bindings.end() && bound->second.get && !has_setter;
  if ((it->second.read_only && !has_setter) || bound_read_only) return Status::kError;
  // The fault checks come after the name, type and read-only checks, so a refused write spends no
  // fault count. When the shared fault point fires, the per-variable count is not spent.
  if (FaultFires(FaultPoint::SetSystemVariable) || Fires(key, SysVarOp::kSet)) return Status::kError;
  if (has_setter) return bound->second.set(*typed) ? Status::kNormal : Status::kError;
  // With no drawing open, a drawing variable's value is stored and read back from the store until
  // a drawing opens.
  if (std::optional<bool> drawing = SetDrawingValue(key, *typed))
    return *drawing ? Status::kNormal : Status::kError;
  s.values[key] = *typed;
  return Status::kNormal;
}

Status SetSystemVariable(std::wstring_view name, int value) {
  SysVarType type;
  if (!SystemVariableType(name, &type)) return Status::kError;
  if (type == SysVarType::kReal) return SetSystemVariable(name, SysVarValue(static_cast<double>(value)));
  // Other types need the value to fit in 16 bits, so 70000 is refused before conversion. A text
  // variable then refuses the short in Coerce.
  if (value < INT16_MIN || value > INT16_MAX) return Status::kError;
  return SetSystemVariable(name, SysVarValue(static_cast<std::int16_t>(value)));
}

Status SetSystemVariable(std::wstring_view name, const wchar_t* value) {
  // A null pointer is written as empty text.
  return SetSystemVariable(name, SysVarValue(std::wstring(value ? value : L"")));
}

bool SystemVariableType(std::wstring_view name, SysVarType* type) {
  auto it = Table().find(Key(name));
  if (it == Table().end()) return false;
  if (type) *type = it->second.type;
  return true;
}

std::vector<std::wstring> SystemVariableNames() {
  std::vector<std::wstring> names;
  for (const auto& [name, var] : Table()) names.push_back(name);
  return names;
}

void FailSystemVariable(std::wstring_view name, SysVarOp op, int succeed, int fail) {
  // A negative succeed counts as 0; this replaces any earlier fault for the same name and
  // operation.
  Vars().faults[{Key(name), op}] = Fault{succeed < 0 ? 0 : succeed, fail};
}

void BindSystemVariable(std::wstring_view name, SysVarBinding binding) {
  Vars().bindings[Key(name)] = std::move(binding);
}

// Drops the stored values, bindings and faults at once; the table itself is constant.
void ResetSystemVariables() { Vars() = State(); }

}  // namespace host
