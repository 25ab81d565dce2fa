/*
 * Reads one section record back from the text file section.$$$, one value per line. The file is
 * looked for in the Vmr support folder, or in the current folder when none is found. SectionLines
 * wraps a line reader so that the first missing line fails the whole read and every later read
 * becomes a no-op. ReadSectionFile reads the fields in a fixed order and fills sub-records through
 * ReadSubRecord onto a list started by StartSectionSubRecords. On success it prints a note with
 * the record's title.
 */
#include "vertical_offset/section_file.h"

#include <optional>
#include <string>

#include "common/containers/line_reader.h"
#include "common/support_finders/support_finders.h"
#include "common/containers/text.h"
#include "host/editor/command_line.h"
#include "host/system/files.h"
#include "vertical_offset/section_text.h"
#include "vertical_offset/section_xdata.h"

namespace {

// Longest line for ordinary values; the long texts at the end use kLongLineLimit.
constexpr std::size_t kLineLimit = 511;
constexpr std::size_t kLongLineLimit = 1023;

// The file's lines in order; once one is missing every later read fails.
class SectionLines {
 public:
  explicit SectionLines(const std::wstring& path) : reader_(path, kLineLimit) {}

  bool IsOpen() const { return reader_.Ok(); }
  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }

  // Once ok_ is false no more lines are read, so a missing line fails every read after it and
  // leaves each target as it was.
  bool Line(std::string& line, std::size_t limit = kLineLimit) {
    if (!ok_) return false;
    ok_ = reader_.Next(&line, limit);
    return ok_;
  }
  void Int(std::int32_t& value) {
    std::string line;
    if (Line(line)) value = SectionInt(line);
  }
  void Real(double& value) {
    std::string line;
    if (Line(line)) value = SectionReal(line);
  }
  // Cuts the line at maxChars bytes before widening it, for example at 31 for names.
  template <std::size_t N>
  void Text(wchar_t (&field)[N], std::size_t maxChars, std::size_t limit = kLineLimit) {
    std::string line;
    if (!Line(line, limit)) return;
    CopyField(field, NarrowToWide(std::string_view(line).substr(0, maxChars)));
  }

 private:
  LineReader reader_;
  bool ok_ = true;
};

std::wstring SectionFilePath() {
  wchar_t folder[kFinderFolderSize];
  // Without a found folder the path becomes ./section.$$$.
  std::wstring path = FindVmrSupportFolder(folder) != nullptr ? std::wstring(folder) : L"./";
  path += L"section.$$$";
  return path;
}

void ReadSubRecord(SectionLines& lines, SectionSubRecord& node) {
  lines.Int(node.itemCount);
  // An item count outside 0 to kMaxSectionItems is zeroed and fails the read, so the item loop
  // never indexes past the item arrays.
  if (lines.ok() && (node.itemCount < 0 || node.itemCount > kMaxSectionItems)) {
    node.itemCount = 0;
    lines.Fail();
  }
  lines.Int(node.integerG);
  lines.Text(node.name, 31);
  for (int item = 0; item < node.itemCount && lines.ok(); ++item) {
    lines.Text(node.itemA[item], 31);
    lines.Text(node.itemB[item], 31);
    lines.Int(node.itemK[item]);
    lines.Int(node.itemL[item]);
    lines.Int(node.itemM[item]);
    lines.Int(node.itemN[item]);
  }
  lines.Real(node.realO);
  lines.Real(node.realP);
  lines.Real(node.realQ);
}

}  // namespace

bool ReadSectionFile(SectionRecord& record, SectionIdentity& identity, double& datumX,
                     double& datumY) {
  // Cleared first, so these fields hold nothing stale when the read fails early.
  record.realZ = 0.0;
  record.title[0] = L'\0';
  record.textS[0] = L'\0';
  SectionLines lines(SectionFilePath());
  if (!lines.IsOpen()) return false;

  SectionSubRecord* node = StartSectionSubRecords(record);
  if (node == nullptr) return false;
  lines.Real(datumX);
  lines.Real(datumY);
  lines.Int(identity.kind);
  lines.Real(identity.chainage);
  // Only the low byte of the number decides: 1 and 257 give true, 256 gives false.
  std::int32_t flag = identity.flag ? 1 : 0;
  lines.Int(flag);
  identity.flag = static_cast<unsigned char>(flag) != 0;
  lines.Text(record.name, 31);
  lines.Int(record.count);
  for (double& real : record.reals) lines.Real(real);
  lines.Real(record.realE);
  // Reads at most count and at most kMaxWrittenSubRecords sub-records; a new node is appended only
  // when another sub-record follows.
  for (int index = 0; lines.ok() && index < record.count && index < kMaxWrittenSubRecords; ++index) {
    ReadSubRecord(lines, *node);
    if (index < record.count - 1) {
      node = AppendSectionSubRecord(node);
      if (node == nullptr) return false;
    }
  }
  lines.Text(record.title, 64);
  lines.Text(record.textS, 81);
  lines.Int(identity.number);
  for (auto& text : record.longTexts) lines.Text(text, 1023, kLongLineLimit);
  lines.Text(record.longTextY, 1023, kLongLineLimit);
  // Any missing line fails the read, although the fields read before it are already set.
  if (!lines.ok()) return false;

  const std::wstring title(FieldText(record.title));
  // Kind 1 adds the chainage, with three decimals.
  if (identity.kind == 1)
    host::Printf(L"\nDizoder turned on - %ls %.3lf", title.c_str(), identity.chainage);
  else
    host::Printf(L"\nDizoder turned on - %ls", title.c_str());
  return true;
}
