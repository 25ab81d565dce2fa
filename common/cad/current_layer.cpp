/*
 * Makes a named layer usable and current in the working drawing, creating it with the given colour
 * and the CONTINUOUS linetype when the name has no layer. Record edits go through ChangeLayer,
 * which edits a copy and writes it back only when the copy differs. A call that finds nothing to
 * change therefore leaves the drawing's change count as it was.
 */
#include "common/cad/current_layer.h"

#include <string>
#include <utility>

#include "host/db/database.h"
#include "host/editor/system_variables.h"

namespace {

// A colour of 0 gives 7, so MakeLayerCurrent(0, ...) makes a layer of colour 7.
int UsableColour(int colour) { return colour == 0 ? 7 : colour; }

void MakeUsable(host::db::LayerRecord& layer) {
  layer.frozen = false;
  layer.off = false;
  layer.frozenInNewViewports = false;
  layer.locked = false;
}

}  // namespace

bool ChangeLayer(host::db::Database& db, host::db::ObjectId layer,
                 const std::function<void(host::db::LayerRecord&)>& change) {
  // The const lookup finds the record without a write; only the assignment below takes the
  // writable one, and only when the copy differs.
  const host::db::LayerRecord* record = std::as_const(db).LayerRecordOf(layer);
  if (record == nullptr) return false;
  host::db::LayerRecord changed = *record;
  change(changed);
  if (changed != *record) *db.LayerRecordOf(layer) = std::move(changed);
  return true;
}

bool MakeLayerCurrentRecolour(int colour, std::wstring_view name, bool recolour) {
  host::db::Database* db = host::db::WorkingDatabase();
  if (db == nullptr) return false;
  const host::db::Database& drawing = *db;
  host::db::ObjectId id = drawing.Layer(name);
  if (!id.IsNull()) {
    (void)ChangeLayer(*db, id, [&](host::db::LayerRecord& existing) {
      MakeUsable(existing);
      if (recolour) existing.color = UsableColour(colour);
    });
  } else {
    host::db::LayerRecord record;
    record.name = std::wstring(name);
    record.color = UsableColour(colour);
    MakeUsable(record);
    const host::db::ObjectId continuous = drawing.Linetype(L"CONTINUOUS");
    record.linetype = drawing.HandleOf(continuous);
    id = db->AddLayer(std::move(record));
    // A name the database refuses, such as "bad<name" in the tests, leaves no record under the
    // returned id, and the call fails before anything is made current.
    if (drawing.LayerRecordOf(id) == nullptr) return false;
  }
  if (!db->SetCurrentLayer(id)) return false;
  // CLAYER names the current layer to everyone who asks the editor.
  const std::wstring& current = drawing.LayerRecordOf(id)->name;
  return host::SetSystemVariable(L"CLAYER", current.c_str()) == host::Status::kNormal;
}

bool MakeLayerCurrent(int colour, std::wstring_view name) {
  return MakeLayerCurrentRecolour(colour, name, false);
}
