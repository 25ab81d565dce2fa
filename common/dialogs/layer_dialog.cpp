/*
 * Runs a layer picker built from DCL dialogs. It reads the working drawing's layer table into
 * sorted rows and lists them beside a colour swatch. The user can recolour a row or open a second
 * dialog to name a new layer, and OK hands the choice to the caller and to the drawing. The tile
 * callbacks share one LayerRun through g_run, which SelectLayerDialog points at its local run and
 * clears on every return. A support file can turn on strict name checks and set LayerListMode,
 * which decides whether the initial layer is preselected and whether only the first row is listed.
 */
#include "common/dialogs/layer_dialog.h"

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "common/cad/current_layer.h"
#include "common/dialogs/dcl_boxes.h"
#include "common/containers/text.h"
#include "host/db/database.h"
#include "host/db/entity_list.h"
#include "host/editor/command_line.h"
#include "host/editor/display.h"
#include "host/system/status.h"
#include "host/editor/support_path.h"
#include "host/system/files.h"
#include "host/system/wide_text.h"
#include "host/lisp/call.h"
#include "host/ui/dcl_runtime.h"

namespace {

using host::dcl::CallbackPacket;
using host::dcl::DialogHandle;

// ReplaceInvalidLayerChars turns each of these characters into 'x'; IsValidLayerName rejects a
// name holding any of them.
constexpr const wchar_t* kInvalidLayerChars = L"<>/\\\":;?*|,='";

// What the tile actions of one run share.
struct LayerRun {
  // CollectLayerRows fills these rows. The callbacks index them with `selected`, which stays below
  // count whenever count is above 0.
  GrowArray rows{};
  // Index of the highlighted row. It is 0 until the initial name or a list pick sets it.
  std::int32_t selected = 0;
  bool strictNames = false;
  // Stays -1 until LoadDialog succeeds; the cleanup unloads only an id of 0 or more.
  int fileId = -1;
  // Swatch tile sizes from DimensionsTile; they stay 0 when it reports nothing.
  int mainWidth = 0, mainHeight = 0;
  int newWidth = 0, newHeight = 0;
  std::wstring newName;  // at most 1023
  // Starts at 7 in each new-layer dialog. When an existing layer is taken it holds that row's
  // colour, which can be below 1.
  std::int32_t newColour = 7;
};
LayerRun* g_run = nullptr;

// Copies at most chars-1 characters and ends with a 0, so a 200-character name into 8 chars gives
// 7 characters. With chars 0 nothing is written.
void CopyCut(wchar_t* dest, std::size_t chars, std::wstring_view text) {
  if (chars == 0) return;
  const std::size_t n = std::min(text.size(), chars - 1);
  std::wmemcpy(dest, text.data(), n);
  dest[n] = 0;
}

// Only meaningful while SelectLayerDialog has g_run set.
LayerRow* Rows() { return static_cast<LayerRow*>(g_run->rows.data); }

bool SameLayerName(const wchar_t* a, const wchar_t* b) {
  return host::SameIgnoringAsciiCase(std::wstring_view(a), std::wstring_view(b));
}

std::int32_t FindLayerRow(const wchar_t* name) {
  for (std::int32_t i = 0; i < g_run->rows.count; ++i)
    if (SameLayerName(Rows()[i].name, name)) return i;
  return -1;
}

// Draws colour-8 lines along the top and left edges and fills the rest from (1,1) with the colour.
// A failed StartImage leaves the tile as it was.
void ShowColourSwatch(DialogHandle dialog, const wchar_t* key, int width, int height, int colour) {
  if (!host::dcl::StartImage(dialog, key)) return;
  host::dcl::VectorImage(0, 0, width - 1, 0, 8);
  host::dcl::VectorImage(0, 0, 0, height - 1, 8);
  host::dcl::FillImage(1, 1, width - 2, height - 2, colour);
  host::dcl::EndImage();
}

// Rebuilds the list from the rows. Below mode 2, the row matching `select` while ignoring ASCII
// case becomes selected. Mode 2 stops after the first row and skips that match.
void FillLayerList(DialogHandle dialog, const wchar_t* select) {
  host::dcl::StartList(dialog, L"layerlist", host::dcl::ListOperation::kNew);
  for (std::int32_t i = 0; i < g_run->rows.count; ++i) {
    wchar_t text[2 * kLayerTextChars + 64];
    FormatLayerRow(Rows()[i], text, sizeof text / sizeof text[0]);
    host::dcl::AddList(text);
    if (LayerListMode() < 2 && select != nullptr && SameLayerName(Rows()[i].name, select)) g_run->selected = i;
    if (LayerListMode() == 2) break;
  }
  host::dcl::EndList();
  // Set after EndList, so the highlight follows `selected`. If no name matched, `selected` keeps
  // its earlier value.
  host::dcl::SetTile(dialog, L"layerlist", std::to_wstring(g_run->selected));
  // The swatch uses the absolute colour, since a colour below 1 is a row FormatLayerRow shows as
  // Off.
  if (g_run->rows.count > 0)
    ShowColourSwatch(dialog, L"main_color_image", g_run->mainWidth, g_run->mainHeight,
                     std::abs(Rows()[g_run->selected].colour));
}

// The colour dialog; a colour 1 to 255 or nothing.
std::optional<std::int32_t> AskColour(std::int32_t current) {
  using host::lisp::Value;
  // Calls acad_colordlg through the LISP bridge with the current colour. A cancel, a result that
  // is not a short, or a value outside 1 to 255 such as 0 gives nothing.
  const host::lisp::CallResult result =
      host::lisp::Invoke({Value::String(L"acad_colordlg"), Value::Short(static_cast<std::int16_t>(current))});
  if (result.status != host::Status::kNormal || result.value.type() != host::lisp::ValueType::kShort)
    return std::nullopt;
  const std::int32_t colour = result.value.integer();
  if (colour < 1 || colour > 255) return std::nullopt;
  return colour;
}

// The layer thawed, on, unlocked and not frozen in new viewports.
void MakeUsable(host::db::LayerRecord& layer) {
  layer.frozen = false;
  layer.off = false;
  // Unlike MakeUsable in current_layer.cpp, this one also turns a negative colour positive.
  if (layer.color < 0) layer.color = -layer.color;
  layer.frozenInNewViewports = false;
  layer.locked = false;
}

void OnLayerListSelect(const CallbackPacket& p) {
  if (g_run->rows.count == 0) return;
  // The tile value is the row index as text, cut to 131 characters before parsing. An index out of
  // range, or an empty list, leaves the selection alone.
  const long index = std::wcstol(p.value.substr(0, 131).c_str(), nullptr, 10);
  if (index < 0 || index >= g_run->rows.count) return;
  g_run->selected = static_cast<std::int32_t>(index);
  ShowColourSwatch(p.dialog, L"main_color_image", g_run->mainWidth, g_run->mainHeight,
                   std::abs(Rows()[index].colour));
  // A double-click closes the picker as OK, with status 1.
  if (p.reason == host::dcl::kReasonDoubleClick) host::dcl::DoneDialog(p.dialog, 1);
}

void OnChangeLayerColour(const CallbackPacket& p) {
  if (g_run->rows.count == 0) return;
  LayerRow& row = Rows()[g_run->selected];
  // The colour dialog starts from the absolute colour. The new value keeps the row's sign, so -3
  // recoloured to 40 becomes -40 and the row still shows Off.
  const std::optional<std::int32_t> colour = AskColour(std::abs(row.colour));
  if (!colour) return;
  row.colour = row.colour < 1 ? -*colour : *colour;
  // The drawing gets the positive colour, and ChangeLayer writes nothing if the layer has it
  // already. The list is then rebuilt with the same row reselected by name.
  if (host::db::Database* db = host::db::WorkingDatabase())
    (void)ChangeLayer(*db, db->Layer(row.name),
                      [&](host::db::LayerRecord& layer) { layer.color = *colour; });
  FillLayerList(p.dialog, row.name);
}

void OnNewLayerName(const CallbackPacket& p) {
  // Acts only when the field is committed or loses focus.
  if (p.reason != host::dcl::kReasonSelected && p.reason != host::dcl::kReasonLostFocus) return;
  std::vector<wchar_t> name(p.value.begin(), p.value.end());
  // Cut to kLayerTextChars-1 characters and ended with 0, so the C-string helpers below get a
  // bounded name.
  if (name.size() > kLayerTextChars - 1) name.resize(kLayerTextChars - 1);
  name.push_back(0);
  // Without strict names, invalid characters become 'x': "pipes:old?" gives "pipesxoldx". With
  // strict names, an invalid name raises an alert and newName keeps its earlier value.
  if (!g_run->strictNames) {
    ReplaceInvalidLayerChars(name.data());
    g_run->newName = name.data();
  } else if (IsValidLayerName(name.data())) {
    g_run->newName = name.data();
  } else {
    host::Alert(L"Layer name can't have following characters: <>/\\\":;?*|,='");
  }
  // The field is always reset to newName, so after a refusal it shows the last accepted name
  // again.
  host::dcl::SetTile(p.dialog, L"layer_name", g_run->newName);
}

void OnNewLayerColour(const CallbackPacket& p) {
  const std::optional<std::int32_t> colour = AskColour(g_run->newColour);
  if (!colour) return;
  g_run->newColour = *colour;
  ShowColourSwatch(p.dialog, L"color_image", g_run->newWidth, g_run->newHeight, g_run->newColour);
}

void OnNewLayerOk(const CallbackPacket& p) {
  if (g_run->newName.empty()) {
    host::Alert(L"Too short layer name, way too short.");
    return;
  }
  // A name that matches no row, ignoring ASCII case, closes with 1. For an existing layer, answer
  // 1 takes that layer and its colour, answer 3 closes with 0, and any other answer keeps the
  // new-layer dialog open.
  const std::int32_t found = FindLayerRow(g_run->newName.c_str());
  if (found < 0) {
    host::dcl::DoneDialog(p.dialog, 1);
    return;
  }
  switch (YesNoBox(L"Layer exists, OK to use it?")) {
    case 1:
      g_run->newColour = Rows()[found].colour;
      host::dcl::DoneDialog(p.dialog, 1);
      break;
    case 3:
      host::dcl::DoneDialog(p.dialog, 0);
      break;
    default:
      break;
  }
}

// Opens the second dialog from the file loaded for the picker. It returns true only when that
// dialog closes with status 1.
bool NewLayerDialog() {
  g_run->newColour = 7;
  const std::optional<DialogHandle> dialog = host::dcl::NewDialog(L"add_new_layer", g_run->fileId);
  if (!dialog) {
    host::Print(L"New_dialog for add_new_layer failed\n");
    return false;
  }
  if (const auto size = host::dcl::DimensionsTile(*dialog, L"color_image")) {
    g_run->newWidth = size->first;
    g_run->newHeight = size->second;
  }
  ShowColourSwatch(*dialog, L"color_image", g_run->newWidth, g_run->newHeight, 7);
  host::dcl::ActionTile(*dialog, L"layer_name", OnNewLayerName);
  host::dcl::ActionTile(*dialog, L"new_color", OnNewLayerColour);
  host::dcl::ActionTile(*dialog, L"ok_new_layer", OnNewLayerOk);
  host::dcl::ActionTile(*dialog, L"cancel_new_layer", [](const CallbackPacket& p) { host::dcl::DoneDialog(p.dialog, 0); });
  return host::dcl::StartDialog(*dialog).value_or(0) == 1;
}

// Reads the second line of the file; its first character picks the mode. '1' turns on strict names
// and sets mode 1, '2' to '4' set that mode, and anything else changes nothing. A missing file, or
// one with fewer than two lines, also changes nothing.
void ReadLayerModeFile() {
  const std::optional<std::wstring> path = host::FindFile(L"warn_layer_chars.ini");
  if (!path) return;
  const std::optional<std::string> native = host::NativePath(*path);
  std::FILE* file = native ? std::fopen(native->c_str(), "r") : nullptr;
  if (file == nullptr) return;
  char line[1024];
  if (std::fgets(line, sizeof line, file) != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
    switch (line[0]) {
      case '1': g_run->strictNames = true; LayerListMode() = 1; break;
      case '2': LayerListMode() = 2; break;
      case '3': LayerListMode() = 3; break;
      case '4': LayerListMode() = 4; break;
      default: break;
    }
  }
  std::fclose(file);
}

}  // namespace

// A function-local static, so a mode read in one run lasts into later runs, while strictNames
// starts false in each LayerRun.
std::int32_t& LayerListMode() {
  static std::int32_t mode = 0;
  return mode;
}

// Fields are tab-separated: On or Off from the colour's sign, F for flag bit 1 and L for flag bit
// 4 (or '.'), then the absolute colour and the name. Layer c, off, frozen and locked with colour
// 3, gives "Off\t F\tL\t3\tc". False only when swprintf fails.
bool FormatLayerRow(const LayerRow& row, wchar_t* text, std::size_t chars) {
  const int n = std::swprintf(text, chars, L"%ls\t %ls\t%ls\t%ls\t%ls", row.colour > 0 ? L"On" : L"Off",
                              (row.flags & 1) ? L"F" : L".", (row.flags & 4) ? L"L" : L".",
                              std::to_wstring(std::abs(row.colour)).c_str(), row.name);
  return n >= 0;
}

void ReplaceInvalidLayerChars(wchar_t* name) {
  for (; *name != 0; ++name)
    if (std::wcschr(kInvalidLayerChars, *name) != nullptr) *name = L'x';
}

bool IsValidLayerName(const wchar_t* name) {
  for (; *name != 0; ++name)
    if (std::wcschr(kInvalidLayerChars, *name) != nullptr) return false;
  return true;
}

// Bubble sort that swaps a pair only when it is strictly less and not equal ignoring case, so
// equal names never swap and the loop ends. Its sorted output puts 0, A, b, c in that order. An
// array without the marker is left untouched.
void SortLayerRows(GrowArray* rows) {
  if (rows->marker != kGrowArrayMarker) return;
  LayerRow* r = static_cast<LayerRow*>(rows->data);
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (std::int32_t j = 1; j < rows->count; ++j) {
      if (host::NameLess(r[j].name, r[j - 1].name) && !host::SameNameIgnoringCase(r[j].name, r[j - 1].name)) {
        std::swap(r[j], r[j - 1]);
        swapped = true;
      }
    }
  }
}

// Walks the LAYER table from its start, reading DXF groups 2 (name), 6 (linetype), 62 (colour) and
// 70 (flags). Names are cut to kLayerTextChars. There is a false result when there is no drawing
// or an append fails; in the latter case the rows read so far stay unsorted.
bool CollectLayerRows(GrowArray* rows) {
  const host::db::Database* db = host::db::WorkingDatabase();
  if (db == nullptr) return false;
  bool rewind = true;
  while (const std::optional<host::db::EntityList> entry = host::db::TableNext(*db, L"LAYER", rewind)) {
    rewind = false;
    LayerRow row{};
    if (const host::db::Group* g = host::db::FindGroup(*entry, 2); g && g->Text()) CopyCut(row.name, kLayerTextChars, *g->Text());
    if (const host::db::Group* g = host::db::FindGroup(*entry, 6); g && g->Text()) CopyCut(row.linetype, kLayerTextChars, *g->Text());
    if (const host::db::Group* g = host::db::FindGroup(*entry, 62)) row.colour = g->Int();
    if (const host::db::Group* g = host::db::FindGroup(*entry, 70)) row.flags = g->Int();
    if (!GrowArraySet(rows, rows->count, &row)) return false;
  }
  SortLayerRows(rows);
  return true;
}

bool SelectLayerDialog(wchar_t* name, std::size_t nameChars, std::int16_t* colour, const wchar_t* initialName) {
  LayerRun run;
  g_run = &run;
  // The guard's destructor runs on every return below: it unloads the DCL file, frees the rows and
  // clears g_run.
  struct Done {
    ~Done() {
      if (g_run->fileId >= 0) host::dcl::UnloadDialog(g_run->fileId);
      if (g_run->rows.marker == kGrowArrayMarker) GrowArrayFree(&g_run->rows);
      g_run = nullptr;
    }
  } done;
  // Read before the list is filled, so FillLayerList sees the mode from the file.
  ReadLayerModeFile();
  if (!GrowArrayCreate(50, sizeof(LayerRow), &run.rows)) return false;
  // Its result is not checked. With no rows, the list is empty and the colour and OK paths do
  // nothing.
  CollectLayerRows(&run.rows);
  run.fileId = host::dcl::LoadDialog(L"g_layersel.dcl");
  if (run.fileId < 0) {
    host::Print(L"Error loading \"g_layersel.dcl\"\n");
    return false;
  }
  const std::optional<DialogHandle> dialog = host::dcl::NewDialog(L"g_layersel", run.fileId);
  if (!dialog) {
    host::Print(L"New dialog for \"g_layersel\" failed\n");
    return false;
  }
  host::dcl::ActionTile(*dialog, L"layerlist", OnLayerListSelect);
  host::dcl::ActionTile(*dialog, L"ok_select", [](const CallbackPacket& p) { host::dcl::DoneDialog(p.dialog, 1); });
  host::dcl::ActionTile(*dialog, L"cancel_selection", [](const CallbackPacket& p) { host::dcl::DoneDialog(p.dialog, 0); });
  host::dcl::ActionTile(*dialog, L"new_layer", [](const CallbackPacket& p) { host::dcl::DoneDialog(p.dialog, 5); });
  host::dcl::ActionTile(*dialog, L"change_color", OnChangeLayerColour);
  if (const auto size = host::dcl::DimensionsTile(*dialog, L"main_color_image")) {
    run.mainWidth = size->first;
    run.mainHeight = size->second;
  }
  FillLayerList(*dialog, initialName);
  // 1 is OK or a double-click, 0 is cancel, 5 is the new-layer button.
  const int status = host::dcl::StartDialog(*dialog).value_or(0);
  host::db::Database* db = host::db::WorkingDatabase();
  if (status == 1 && run.rows.count > 0) {
    const LayerRow& row = Rows()[run.selected];
    if (name) CopyCut(name, nameChars, row.name);
    if (colour) *colour = static_cast<std::int16_t>(std::abs(row.colour));
    // The chosen layer is thawed, turned on, unlocked and given a positive colour. Nothing is
    // written when it is like that already.
    if (db != nullptr) (void)ChangeLayer(*db, db->Layer(row.name), MakeUsable);
    return true;
  }
  if (status == 5 && NewLayerDialog()) {
    // An existing layer's colour can be negative here, and 0 becomes 7.
    std::int32_t newColour = std::abs(run.newColour);
    if (newColour == 0) newColour = 7;
    if (name) CopyCut(name, nameChars, run.newName);
    if (colour) *colour = static_cast<std::int16_t>(newColour);
    // An existing layer taken again is made usable; a new one is added.
    if (db != nullptr && !ChangeLayer(*db, db->Layer(run.newName), MakeUsable)) {
      host::db::LayerRecord record;
      record.name = run.newName;
      record.color = newColour;
      record.linetype = 0;
      if (const host::db::LinetypeRecord* lt = db->LinetypeRecordOf(db->Linetype(L"CONTINUOUS")))
        record.linetype = lt->handle;
      db->AddLayer(record);
    }
    return true;
  }
  // Cancel, a new-layer dialog that does not end in OK, or OK with no rows gives false and leaves
  // the outputs alone.
  return false;
}
