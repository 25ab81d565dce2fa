/*
 * Stores a section record, its identity and datum as extended data of a drawing entity and reads
 * them back. Each value is one 1000 string, kept under the section application name, made of a
 * class character ('0' identity, '1' record), a key character and the value text.
 * WriteDatumLineXdata builds the strings in a fixed order through Chain and appends them to a LINE
 * entity. ReadSectionDatumXdata walks them with WalkSectionData and uses SubRecordReader to check
 * that each sub-record is whole. ReadSectionDatumXdataBasic reads only the keys both readers
 * share. Both readers start from SetDefaults.
 */
#include "vertical_offset/section_xdata.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/containers/text.h"
#include "host/db/database.h"
#include "host/db/entity_list.h"
#include "vertical_offset/section_attributes.h"
#include "vertical_offset/section_text.h"

namespace {

using host::db::EntityList;
using host::db::Group;

// Sub-records the full reader takes at the most; far above what any tool
// writes, it only bounds what damaged data can make the reader allocate.
constexpr int kMaxReadSubRecords = 1000;
// Each string of the chain holds at most this many characters.
constexpr std::size_t kChainTextSize = 4096;

// The index of a class '1' key character ('0'-'9', 'A'-'Z', ':'), -1 for
// any other.
int RecordKeyIndex(wchar_t key) {
  if (key >= L'0' && key <= L'9') return key - L'0';
  if (key >= L'A' && key <= L'Z') return key - L'A' + 10;
  if (key == L':') return 36;
  return -1;
}

// Inverse of RecordKeyIndex: 14 gives 'E', 35 gives 'Z', and 36 or above gives ':'.
wchar_t RecordKey(int index) {
  if (index < 10) return static_cast<wchar_t>(L'0' + index);
  if (index < 36) return static_cast<wchar_t>(L'A' + index - 10);
  return L':';
}

// Values that any key missing from the data keeps; record.count, reals and sub-records are left to
// the callers.
void SetDefaults(SectionRecord& record, SectionIdentity& identity) {
  identity.number = 1;
  identity.kind = 0;
  identity.chainage = 0.0;
  for (auto& text : record.longTexts) text[0] = L'\0';
  record.realZ = 0.0;
  CopyField(record.attributes.code, kSectionMarkerCode);
  for (auto& value : record.attributes.values) value[0] = L'\0';
  record.attributes.complexGroup = false;
  record.title[0] = L'\0';
  record.textS[0] = L'\0';
}

// The datum point: the smallest x of the group-10 points, the first y.
class DatumPoint {
 public:
  // Example: points (5, 2) then (3, 9) give the datum (3, 2). With no points the outputs stay
  // untouched.
  void Add(const host::db::Point3& p, double& datumX, double& datumY) {
    if (!seen_) {
      datumX = p.x;
      datumY = p.y;
      seen_ = true;
    } else if (p.x < datumX) {
      datumX = p.x;
    }
  }

 private:
  bool seen_ = false;
};

// Class '0' keys "00" to "03"; any other key is ignored.
void ReadIdentity(wchar_t key, std::wstring_view value, SectionIdentity& identity) {
  switch (key) {
    case L'0': identity.kind = SectionInt(value); break;
    case L'1': identity.chainage = SectionReal(value); break;
    case L'2': identity.flag = SectionInt(value) != 0; break;
    case L'3': identity.number = SectionInt(value); break;
    default: break;
  }
}

// The record keys both readers share: "10", "12" to "1E", "1R" to "1Z".
// False for any other key.
bool ReadCommonRecordKey(int index, std::wstring_view value, SectionRecord& record) {
  // Index 1, the count "11", is not handled here: the full reader reads it itself and the basic
  // reader drops it.
  if (index == 0) {
    CopyField(record.name, value);
  } else if (index >= 2 && index <= 13) {
    // "12" to "1D" fill reals[0] to reals[11], and "1E" fills realE.
    record.reals[index - 2] = SectionReal(value);
  } else if (index == 14) {
    record.realE = SectionReal(value);
  } else if (index == RecordKeyIndex(L'R')) {
    CopyField(record.title, value);
  } else if (index == RecordKeyIndex(L'S')) {
    CopyField(record.textS, value);
  } else if (index >= RecordKeyIndex(L'T') && index <= RecordKeyIndex(L'X')) {
    // "1T" to "1X" fill longTexts[0] to longTexts[4].
    CopyField(record.longTexts[index - RecordKeyIndex(L'T')], value);
  } else if (index == RecordKeyIndex(L'Y')) {
    CopyField(record.longTextY, value);
  } else if (index == RecordKeyIndex(L'Z')) {
    record.realZ = SectionReal(value);
  } else {
    return false;
  }
  return true;
}

// Calls `visit(classChar, key, value)` for every section string of the list,
// and `point(p)` for every group-10 point.
template <typename Visit, typename Point>
void WalkSectionData(const EntityList& list, Visit&& visit, Point&& point) {
  // Set at each 1001 group, so only the 1000 strings after the section application name, up to
  // another application's name, are visited.
  bool ours = false;
  for (const Group& group : list) {
    if (group.code == 10) {
      // Points are taken from every group 10 of the list, whatever application name came before.
      if (const host::db::Point3* p = group.Point()) point(*p);
    } else if (group.code == 1001) {
      const std::wstring* name = group.Text();
      ours = name != nullptr && SameTextIgnoringCase(*name, kSectionAppName);
    } else if (group.code == 1000 && ours) {
      const std::wstring* text = group.Text();
      // Strings too short to hold a class and a key character are skipped; visit returning false
      // ends the walk.
      if (text == nullptr || text->size() < 2) continue;
      if (!visit((*text)[0], (*text)[1], std::wstring_view(*text).substr(2))) return;
    }
  }
}

// The sub-record strings of the full reader, with the rules that make a
// record whole.
class SubRecordReader {
 public:
  explicit SubRecordReader(SectionRecord& record) : record_(record), node_(record.subRecords) {}

  // False when the string breaks the rules; the read has failed then.
  bool Read(wchar_t key, std::wstring_view value, bool countSeen) {
    // A G to N string belongs to sub-record index_ only after the count "11" was seen and while
    // index_ is below that count.
    const bool inRange = countSeen && index_ < record_.count;
    switch (key) {
      case L'F': {
        // Each F after the first closes the current sub-record, which needs all six item kinds
        // filled to its item count, and appends a node. A sub-record at index kMaxReadSubRecords -
        // 1 or beyond fails.
        if (!firstF_) {
          if (!ItemsComplete() || index_ + 1 >= kMaxReadSubRecords) return false;
          node_ = AppendSectionSubRecord(node_);
          if (node_ == nullptr) return false;
          ++index_;
        }
        firstF_ = false;
        // Checked after the move to the next node, so an F beyond the count fails.
        if (!(countSeen && index_ < record_.count)) return false;
        const std::int32_t items = SectionInt(value);
        if (items < 0 || items > kMaxSectionItems) return false;
        node_->itemCount = items;
        // Items of the new sub-record are counted from zero again.
        slots_.fill(0);
        // The F, G and H flags of the last sub-record are what Complete needs.
        if (index_ + 1 == record_.count) lastF_ = true;
        return true;
      }
      case L'G':
      case L'H':
        if (!inRange) return false;
        if (key == L'G') {
          node_->integerG = SectionInt(value);
          if (index_ + 1 == record_.count) lastG_ = true;
        } else {
          CopyField(node_->name, value);
          if (index_ + 1 == record_.count) lastH_ = true;
        }
        return true;
      case L'I': case L'J': case L'K': case L'L': case L'M': case L'N': {
        int& slot = slots_[static_cast<std::size_t>(key - L'I')];
        if (!inRange || slot >= node_->itemCount) return false;
        switch (key) {
          case L'I': CopyField(node_->itemA[slot], value); break;
          case L'J': CopyField(node_->itemB[slot], value); break;
          case L'K': node_->itemK[slot] = SectionInt(value); break;
          case L'L': node_->itemL[slot] = SectionInt(value); break;
          case L'M': node_->itemM[slot] = SectionInt(value); break;
          default: node_->itemN[slot] = SectionInt(value); break;
        }
        ++slot;
        return true;
      }
      // O, P and Q are taken without a range check and only need to appear somewhere.
      case L'O': node_->realO = SectionReal(value); seenO_ = true; return true;
      case L'P': node_->realP = SectionReal(value); seenP_ = true; return true;
      case L'Q': node_->realQ = SectionReal(value); seenQ_ = true; return true;
      // Other keys are accepted and ignored.
      default: return true;
    }
  }

  // Whole when index_ reached count - 1, the last sub-record's items are complete, its F, G and H
  // were seen, and O, P and Q appeared. A count of 0 can never be whole.
  bool Complete() const {
    return index_ == record_.count - 1 && ItemsComplete() && lastF_ && lastG_ && lastH_ && seenO_ &&
           seenP_ && seenQ_;
  }

 private:
  bool ItemsComplete() const {
    for (int slot : slots_)
      if (slot != node_->itemCount) return false;
    return true;
  }

  SectionRecord& record_;
  SectionSubRecord* node_;
  int index_ = 0;
  bool firstF_ = true;
  std::array<int, 6> slots_{};
  bool lastF_ = false, lastG_ = false, lastH_ = false;
  bool seenO_ = false, seenP_ = false, seenQ_ = false;
};

// The type is group 0 of the entity, compared ignoring case; false when the list or the type
// cannot be read.
bool IsEntityOfType(host::EntityName entity, std::initializer_list<std::wstring_view> types) {
  std::optional<EntityList> list = host::db::GetEntityList(entity);
  if (!list) return false;
  const Group* type = host::db::FindGroup(*list, 0);
  if (type == nullptr || type->Text() == nullptr) return false;
  for (std::wstring_view t : types)
    if (SameTextIgnoringCase(*type->Text(), t)) return true;
  return false;
}

// Only non-empty values give a tag, such as "<description:value>"; the complex group flag adds
// "<complex_group:Y>" at the end.
std::wstring AttributeString(const SectionAttributes& attributes) {
  static constexpr const wchar_t* kTags[kSectionAttributeCount] = {
      L"numeric_name", L"description", L"water_level", L"type", L"notes", L"structure_dim",
      L"structure_skew_angle", L"survey_date", L"survey_time", L"survey_method"};
  std::wstring text;
  for (int i = 0; i < kSectionAttributeCount; ++i) {
    const std::wstring_view value = FieldText(attributes.values[i]);
    if (value.empty()) continue;
    text += L'<';
    text += kTags[i];
    text += L':';
    text += value;
    text += L'>';
  }
  if (attributes.complexGroup) text += L"<complex_group:Y>";
  return text;
}

// Sub-records the writer emits: in list order, at most the count and at
// most kMaxWrittenSubRecords.
std::vector<const SectionSubRecord*> WrittenSubRecords(const SectionRecord& record) {
  std::vector<const SectionSubRecord*> nodes;
  for (const SectionSubRecord* node = record.subRecords;
       node != nullptr && static_cast<int>(nodes.size()) < record.count &&
       nodes.size() < static_cast<std::size_t>(kMaxWrittenSubRecords);
       node = node->next)
    nodes.push_back(node);
  return nodes;
}

class Chain {
 public:
  // The value is cut so that the whole string, class and key included, has at most kChainTextSize
  // characters.
  void Add(wchar_t classChar, wchar_t key, std::wstring_view value) {
    std::wstring text;
    text += classChar;
    text += key;
    text += value.substr(0, kChainTextSize - 2);
    groups_.emplace_back(1000, std::move(text));
  }
  void Add(wchar_t classChar, wchar_t key, const wchar_t* format, double value) {
    Add(classChar, key, FormatSectionValue(format, value));
  }
  void Add(wchar_t classChar, wchar_t key, int value) {
    Add(classChar, key, FormatSectionValue(L"%i", value));
  }
  EntityList& Groups() { return groups_; }

 private:
  EntityList groups_;
};

}  // namespace

// True when the application name is already registered or registering did not reject the name.
bool EnsureSectionRegApp() {
  host::db::Database* db = host::db::WorkingDatabase();
  if (db == nullptr) return false;
  if (!db->AppId(kSectionAppName).IsNull()) return true;
  return db->RegisterApp(kSectionAppName) != host::db::RegisterResult::kInvalidName;
}

bool ReadSectionDatumXdata(host::EntityName entity, SectionRecord& record,
                           SectionIdentity& identity, double& datumX, double& datumY) {
  // Starts from the defaults and a first sub-record node.
  SetDefaults(record, identity);
  if (StartSectionSubRecords(record) == nullptr) return false;
  std::optional<EntityList> list = host::db::GetEntityList(entity, {kSectionAppName});
  if (!list) return false;

  SubRecordReader subRecords(record);
  DatumPoint datum;
  // Every key from "10" to "1E" has to appear, in any order, or the read fails.
  std::array<bool, 15> seen{};  // "10" to "1E"
  bool failed = false;
  WalkSectionData(
      *list,
      [&](wchar_t classChar, wchar_t key, std::wstring_view value) {
        if (classChar == L'0') {
          ReadIdentity(key, value, identity);
        } else if (classChar == L'1') {
          const int index = RecordKeyIndex(key);
          if (index == 1) {
            // The count has to come before any F, because seen[1] tells SubRecordReader whether it
            // was seen.
            record.count = SectionInt(value);
          } else if (index == 36) {
            (void)ParseSectionAttributes(std::wstring(value).c_str(), record.attributes);
          } else if (!ReadCommonRecordKey(index, value, record) && index >= 0) {
            // Keys that are not common keys, the count or ':' go to the sub-record rules. Unknown
            // key characters (index -1) are ignored, and the first broken rule stops the walk.
            if (!subRecords.Read(key, value, seen[1])) {
              failed = true;
              return false;
            }
          }
          if (index >= 0 && index < 15) seen[static_cast<std::size_t>(index)] = true;
        }
        return true;
      },
      [&](const host::db::Point3& p) { datum.Add(p, datumX, datumY); });

  // A broken rule, an incomplete last sub-record or a missing key fails the read; fields set so
  // far stay set.
  if (failed || !subRecords.Complete()) return false;
  for (bool s : seen)
    if (!s) return false;
  return true;
}

bool ReadSectionDatumXdataBasic(host::EntityName entity, SectionRecord& record,
                                SectionIdentity& identity, double& datumX, double& datumY) {
  SetDefaults(record, identity);
  // Sub-records are freed and the count zeroed, since this reader never fills them.
  FreeSectionSubRecords(record);
  record.count = 0;
  std::optional<EntityList> list = host::db::GetEntityList(entity, {kSectionAppName});
  if (!list) return false;
  DatumPoint datum;
  WalkSectionData(
      *list,
      [&](wchar_t classChar, wchar_t key, std::wstring_view value) {
        if (classChar == L'0') ReadIdentity(key, value, identity);
        else if (classChar == L'1') (void)ReadCommonRecordKey(RecordKeyIndex(key), value, record);
        return true;
      },
      [&](const host::db::Point3& p) { datum.Add(p, datumX, datumY); });
  // True whenever the entity's list could be read, whatever it held.
  return true;
}

bool WriteDatumLineXdata(host::EntityName entity, const SectionRecord& record,
                         const SectionIdentity& identity) {
  (void)EnsureSectionRegApp();
  // Registering the application name is tried, but its result does not stop the write; only LINE
  // entities take the data.
  if (!IsEntityOfType(entity, {L"LINE"})) return false;
  const std::vector<const SectionSubRecord*> nodes = WrittenSubRecords(record);
  // Any sub-record with an item count out of range stops the write before anything is built.
  for (const SectionSubRecord* node : nodes)
    if (node->itemCount < 0 || node->itemCount > kMaxSectionItems) return false;

  Chain chain;
  chain.Add(L'0', L'0', identity.kind);
  chain.Add(L'0', L'1', L"%lf", identity.chainage);
  chain.Add(L'0', L'2', identity.flag ? 1 : 0);
  chain.Add(L'0', L'3', identity.number);
  chain.Add(L'1', L'0', FieldText(record.name));
  // The count written is the number of sub-records emitted, so a reader's count matches the F
  // strings that follow.
  chain.Add(L'1', L'1', static_cast<int>(nodes.size()));
  for (int i = 0; i < 12; ++i) chain.Add(L'1', RecordKey(i + 2), L"%lf", record.reals[i]);
  // "%-5.2lf" gives two decimals, left-justified in five characters: 1.5 becomes "1.50 ".
  chain.Add(L'1', L'E', L"%-5.2lf", record.realE);
  for (const SectionSubRecord* node : nodes) {
    chain.Add(L'1', L'F', node->itemCount);
    chain.Add(L'1', L'G', node->integerG);
    chain.Add(L'1', L'H', FieldText(node->name));
    for (int item = 0; item < node->itemCount; ++item) {
      chain.Add(L'1', L'I', FieldText(node->itemA[item]));
      chain.Add(L'1', L'J', FieldText(node->itemB[item]));
      chain.Add(L'1', L'K', node->itemK[item]);
      chain.Add(L'1', L'L', node->itemL[item]);
      chain.Add(L'1', L'M', node->itemM[item]);
      chain.Add(L'1', L'N', node->itemN[item]);
    }
    chain.Add(L'1', L'O', L"%-5.2lf", node->realO);
    chain.Add(L'1', L'P', L"%-5.2lf", node->realP);
    chain.Add(L'1', L'Q', L"%-5.2lf", node->realQ);
  }
  chain.Add(L'1', L'R', FieldText(record.title));
  chain.Add(L'1', L'S', FieldText(record.textS));
  for (int i = 0; i < 5; ++i) chain.Add(L'1', static_cast<wchar_t>(L'T' + i), FieldText(record.longTexts[i]));
  chain.Add(L'1', L'Y', FieldText(record.longTextY));
  chain.Add(L'1', L'Z', L"%.3lf", record.realZ);
  // The attribute string "1:" is written only when the attributes carry the marker code.
  if (FieldText(record.attributes.code) == kSectionMarkerCode)
    chain.Add(L'1', L':', AttributeString(record.attributes));

  std::optional<EntityList> list = host::db::GetEntityList(entity);
  if (!list) return false;
  // The data goes after a -3 group and the application name group, between 1002 braces.
  list->emplace_back(-3, host::db::Value{});
  list->emplace_back(1001, kSectionAppName);
  list->emplace_back(1002, L"{");
  list->insert(list->end(), chain.Groups().begin(), chain.Groups().end());
  list->emplace_back(1002, L"}");
  // True only when the host accepts the modified list.
  return host::db::ModifyEntity(*list) == host::db::ModifyResult::kOk;
}
