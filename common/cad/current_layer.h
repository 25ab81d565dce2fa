// Making a layer the current one, creating it when it is missing, and
// changing a layer's record only where it differs.
#pragma once

#include <functional>
#include <string_view>

#include "host/db/database.h"

// Makes the layer usable (thawed, on, not frozen in new viewports,
// unlocked) and current in the working drawing. A missing layer is created
// with the colour index (0 means 7) and linetype CONTINUOUS; an existing
// one keeps its colour. False when there is no drawing, or the layer could
// not be created or made current. A layer that is usable and current
// already is left as it is.
bool MakeLayerCurrent(int colour, std::wstring_view name);
// The same, and with `recolour` an existing layer also takes the colour.
bool MakeLayerCurrentRecolour(int colour, std::wstring_view name, bool recolour);

// Gives a layer of `db` what `change` makes of a copy of its record, and
// writes the record only when that copy differs: a layer that is as asked
// already is no change to the drawing. False when there is no such layer.
bool ChangeLayer(host::db::Database& db, host::db::ObjectId layer,
                 const std::function<void(host::db::LayerRecord&)>& change);
