/*
 * Implements the drawing database: table records and block records sit in deques searched in order
 * by name or handle, while entities sit in a deque indexed by handle through byHandle_. New
 * objects get handles from ClaimHandle or NewHandle, which keep nextHandle_ above every handle
 * claimed through them. Table records and kept objects also enter recordHandles_, so later claims
 * see them as taken. Each database registers itself under a serial number in a process-wide map,
 * which lets DatabaseOf turn an id back into its database until the destructor removes it. Calls
 * that change the database, or hand out non-const access to it, bump changes_; const lookups do
 * not.
 */
#include "host/db/database.h"

#include <map>
#include <utility>

#include "host/db/kept.h"
#include "host/system/memory_pages.h"
#include "host/system/wide_text.h"

namespace host::db {
namespace {

// Serials start at 1 and each constructor takes the next, so no two databases made in one run
// share a serial, even after one is destroyed.
std::uint64_t g_nextSerial = 1;
// A function-local static, so the map is built on first use, whatever order other globals are set
// up in.
std::map<std::uint64_t, Database*>& Registry() {
  static std::map<std::uint64_t, Database*> registry;
  return registry;
}
// Not owned; the destructor clears it when its database goes.
Database* g_working = nullptr;

// Scans in list order and returns the first record that is not erased and whose name matches with
// case ignored; casting nullptr to the element pointer type (const when records is const) gives
// both returns one type for auto to deduce.
template <typename Records>
auto* FindByName(Records& records, std::wstring_view name) {
  for (auto& record : records)
    if (!record.erased && SameTableName(record.name, name)) return &record;
  return static_cast<decltype(&records[0])>(nullptr);
}

// Unlike FindByName, erased records are found too, so callers check erased themselves; handle 0
// matches nothing, so a foreign id, which HandleOf turns into 0, yields null.
template <typename Records>
auto* FindByHandle(Records& records, std::uint64_t handle) {
  if (handle == 0) return static_cast<decltype(&records[0])>(nullptr);
  for (auto& record : records)
    if (record.handle == handle) return &record;
  return static_cast<decltype(&records[0])>(nullptr);
}

}  // namespace

bool SameTableName(std::wstring_view a, std::wstring_view b) { return SameIgnoringAsciiCase(a, b); }

bool IsValidTableName(std::wstring_view name) {
  // Example: an empty name, or one of 256 characters, fails here before any character is looked
  // at.
  if (name.empty() || name.size() > 255) return false;
  for (wchar_t c : name) {
    // Control characters below 32 and DEL (127) are refused.
    if (c < 32 || c == 127) return false;
    if (std::wstring_view(L"<>/\\\":;?*|,=`").find(c) != std::wstring_view::npos) return false;
  }
  return true;
}

Database* DatabaseOf(ObjectId id) {
  auto it = Registry().find(id.database);
  return it == Registry().end() ? nullptr : it->second;
}

Database* WorkingDatabase() { return g_working; }
void SetWorkingDatabase(Database* db) { g_working = db; }

// Registered before EnsureBasics runs, so DatabaseOf can find the database from the first id it
// hands out.
Database::Database(Content content) : serial_(g_nextSerial++) {
  Registry()[serial_] = this;
  if (content == Content::kDefault) EnsureBasics();
}

Database::~Database() {
  // Removing the entry makes DatabaseOf answer null for ids that outlive this database.
  Registry().erase(serial_);
  if (g_working == this) g_working = nullptr;
}

// Each item is added only when missing, so running this on a database read from a file fills in
// just what the file lacked.
void Database::EnsureBasics() {
  ++changes_;
  if (!modelSpace_) {
    const BlockRecord* model = FindByName(blocks_, L"*Model_Space");
    // A file may already hold *Model_Space; its handle is reused rather than a second block being
    // made.
    modelSpace_ = model ? model->handle : AdoptBlock(BlockRecord{0, L"*Model_Space", {}, {}, false}).handle;
  }
  if (!paperSpace_) {
    const BlockRecord* paper = FindByName(blocks_, L"*Paper_Space");
    paperSpace_ = paper ? paper->handle : AdoptBlock(BlockRecord{0, L"*Paper_Space", {}, {}, false}).handle;
  }
  // Linetypes come before layer 0 so that AddLayer finds CONTINUOUS for the layer's default
  // linetype.
  if (Linetype(L"ByBlock").IsNull()) AddLinetype(L"ByBlock");
  if (Linetype(L"ByLayer").IsNull()) AddLinetype(L"ByLayer");
  if (Linetype(L"CONTINUOUS").IsNull()) AddLinetype(L"CONTINUOUS", L"Solid line");
  if (Layer(L"0").IsNull()) {
    LayerRecord zero;
    zero.name = L"0";
    AddLayer(zero);
  }
  if (TextStyle(L"Standard").IsNull()) {
    TextStyleRecord standard;
    standard.name = L"Standard";
    AddTextStyle(standard);
  }
  if (AppId(L"ACAD").IsNull()) RegisterApp(L"ACAD");
  EnsureActiveViewport();
  // Runs after layer 0 exists: a current layer handle that names no layer record (0, or one a file
  // did not hold) falls back to layer 0.
  if (!LayerRecordOf(IdOf(currentLayer_))) currentLayer_ = HandleOf(Layer(L"0"));
  if (!TextStyleRecordOf(IdOf(currentTextStyle_))) currentTextStyle_ = HandleOf(TextStyle(L"Standard"));
}

// serial_, changes_ and settingChanges_ stay with each object, as does each one's registry entry.
void Database::SwapContents(Database& other) {
  ++changes_;
  ++other.changes_;
  std::swap(nextHandle_, other.nextHandle_);
  blocks_.swap(other.blocks_);
  layers_.swap(other.layers_);
  // lastLayer_ is a position in the old layers_ deque, so both caches are cleared rather than
  // swapped.
  lastLayer_ = other.lastLayer_ = kNoLayer;
  linetypes_.swap(other.linetypes_);
  textStyles_.swap(other.textStyles_);
  appIds_.swap(other.appIds_);
  viewport_.swap(other.viewport_);
  std::swap(modelSpace_, other.modelSpace_);
  std::swap(paperSpace_, other.paperSpace_);
  std::swap(currentLayer_, other.currentLayer_);
  std::swap(currentTextStyle_, other.currentTextStyle_);
  std::swap(settings_, other.settings_);
  entities_.swap(other.entities_);
  // The index holds pointers into entities_; deque::swap moves no elements, so those pointers stay
  // valid and travel with their entities.
  byHandle_.Swap(other.byHandle_);
  recordHandles_.swap(other.recordHandles_);
  kept_.swap(other.kept_);
}

KeptDrawing& Database::EnsureKept() {
  ++changes_;
  // Created on first use; a drawing made here has none until a reader asks for it.
  if (!kept_) kept_ = std::make_unique<KeptDrawing>();
  return *kept_;
}

void Database::ListKeptEntity(std::uint64_t owner, std::uint64_t handle) {
  ++changes_;
  // Does nothing when owner names no block record, erased block records included; no order is set,
  // since kept entities have no Entity.
  if (BlockRecord* record = FindByHandle(blocks_, owner)) record->entities.push_back(handle);
}

std::uint64_t Database::ClaimKeptHandle(std::uint64_t handle) {
  ++changes_;
  handle = ClaimHandle(handle);
  // Kept objects have no Entity in byHandle_, so entering the handle here is what makes later
  // claims and AdoptEntity treat it as taken.
  recordHandles_.insert(handle);
  return handle;
}

std::uint64_t Database::ClaimHandle(std::uint64_t handle) {
  ++changes_;
  // Example: with nextHandle_ 10, asking for a free 25 returns 25 and moves the seed to 26; asking
  // for 0 or a taken handle returns 10 and leaves the seed at 11. A free handle below the seed,
  // such as 5, is returned without moving it.
  if (handle == 0 || byHandle_.Has(handle) || recordHandles_.count(handle)) handle = NewHandle();
  if (handle >= nextHandle_) nextHandle_ = handle + 1;
  return handle;
}

// Block records ----------------------------------------------------------------

ObjectId Database::Block(std::wstring_view name) const {
  const BlockRecord* record = FindByName(blocks_, name);
  return record ? IdOf(record->handle) : ObjectId{};
}

ObjectId Database::AddBlock(std::wstring_view name, Point3 base) {
  // Block() skips erased records, so the name of an erased block can be used again.
  if (!IsValidTableName(name) || !Block(name).IsNull()) return {};
  return IdOf(AdoptBlock(BlockRecord{0, std::wstring(name), base, {}, false}).handle);
}

BlockRecord& Database::AdoptBlock(BlockRecord record) {
  ++changes_;
  // A block read from a file keeps its handle when that handle is free; AddBlock passes 0 to get a
  // fresh one.
  record.handle = ClaimHandle(record.handle);
  recordHandles_.insert(record.handle);
  blocks_.push_back(std::move(record));
  // blocks_ is a deque, so this reference stays valid across later push_backs.
  return blocks_.back();
}

BlockRecord* Database::BlockRecordOf(ObjectId id) {
  // Counts as a change even when nothing is written, because the caller gets a pointer it can
  // write through; the const overload counts nothing.
  ++changes_;
  return FindByHandle(blocks_, HandleOf(id));
}
const BlockRecord* Database::BlockRecordOf(ObjectId id) const { return FindByHandle(blocks_, HandleOf(id)); }

bool Database::EraseBlock(ObjectId id) {
  BlockRecord* record = FindByHandle(blocks_, HandleOf(id));
  // Model and paper space are never erased, and a second erase of the same block returns false.
  if (record == nullptr || record->erased || record->handle == modelSpace_ || record->handle == paperSpace_)
    return false;
  ++changes_;
  // Each listed entity goes through Erase, so polylines take their vertices and end markers along;
  // the record keeps its handle and place.
  for (std::uint64_t handle : record->entities) Erase(IdOf(handle));
  record->erased = true;
  return true;
}

// Layers -------------------------------------------------------------------------

ObjectId Database::Layer(std::wstring_view name) const {
  // Writers ask for the same layer entity after entity: the last one found
  // is tried first.
  if (lastLayer_ < layers_.size()) {
    const LayerRecord& last = layers_[lastLayer_];
    if (!last.erased && (last.name == name || SameTableName(last.name, name))) return IdOf(last.handle);
  }
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (!layers_[i].erased && SameTableName(layers_[i].name, name)) {
      // Only a hit in the full scan updates the cache; the cache is mutable, so this const lookup
      // may set it.
      lastLayer_ = i;
      return IdOf(layers_[i].handle);
    }
  }
  return {};
}

ObjectId Database::AddLayer(LayerRecord record) {
  if (!IsValidTableName(record.name) || !Layer(record.name).IsNull()) return {};
  // The caller's handle and erased flag are ignored, so a new layer always claims a fresh handle.
  record.handle = 0;
  record.erased = false;
  if (record.linetype == 0) record.linetype = HandleOf(Linetype(L"CONTINUOUS"));
  AdoptLayer(std::move(record));
  // AdoptLayer pushed at the back, so back() is the record just added.
  return IdOf(layers_.back().handle);
}

void Database::AdoptLayer(LayerRecord record) {
  ++changes_;
  record.handle = ClaimHandle(record.handle);
  recordHandles_.insert(record.handle);
  layers_.push_back(std::move(record));
}

LayerRecord* Database::LayerRecordOf(ObjectId id) {
  ++changes_;
  return FindByHandle(layers_, HandleOf(id));
}
const LayerRecord* Database::LayerRecordOf(ObjectId id) const { return FindByHandle(layers_, HandleOf(id)); }

bool Database::SetCurrentLayer(ObjectId layer) {
  const LayerRecord* record = FindByHandle(layers_, HandleOf(layer));
  if (record == nullptr || record->erased) return false;
  // Making the current layer current again counts nothing, so a mark sees no change.
  if (currentLayer_ == record->handle) return true;
  ++changes_;
  // settingChanges_ rises with changes_ so that Mark() can subtract it and compare the current
  // layer by value instead.
  ++settingChanges_;
  currentLayer_ = record->handle;
  return true;
}

ObjectId Database::EnsureLayer(std::wstring_view name) {
  if (ObjectId id = Layer(name); !id.IsNull()) return id;
  LayerRecord record;
  record.name = std::wstring(name);
  return AddLayer(std::move(record));
}

// Linetypes -------------------------------------------------------------------------

ObjectId Database::Linetype(std::wstring_view name) const {
  const LinetypeRecord* record = FindByName(linetypes_, name);
  return record ? IdOf(record->handle) : ObjectId{};
}

ObjectId Database::AddLinetype(std::wstring_view name, std::wstring_view description) {
  if (!IsValidTableName(name) || !Linetype(name).IsNull()) return {};
  AdoptLinetype(LinetypeRecord{0, std::wstring(name), std::wstring(description), false});
  return IdOf(linetypes_.back().handle);
}

void Database::AdoptLinetype(LinetypeRecord record) {
  ++changes_;
  record.handle = ClaimHandle(record.handle);
  recordHandles_.insert(record.handle);
  linetypes_.push_back(std::move(record));
}

const LinetypeRecord* Database::LinetypeRecordOf(ObjectId id) const {
  return FindByHandle(linetypes_, HandleOf(id));
}

// Text styles -------------------------------------------------------------------------

ObjectId Database::TextStyle(std::wstring_view name) const {
  const TextStyleRecord* record = FindByName(textStyles_, name);
  return record ? IdOf(record->handle) : ObjectId{};
}

ObjectId Database::AddTextStyle(TextStyleRecord record) {
  if (!IsValidTableName(record.name) || !TextStyle(record.name).IsNull()) return {};
  record.handle = 0;
  record.erased = false;
  AdoptTextStyle(std::move(record));
  return IdOf(textStyles_.back().handle);
}

void Database::AdoptTextStyle(TextStyleRecord record) {
  ++changes_;
  record.handle = ClaimHandle(record.handle);
  recordHandles_.insert(record.handle);
  textStyles_.push_back(std::move(record));
}

TextStyleRecord* Database::TextStyleRecordOf(ObjectId id) {
  ++changes_;
  return FindByHandle(textStyles_, HandleOf(id));
}
const TextStyleRecord* Database::TextStyleRecordOf(ObjectId id) const {
  return FindByHandle(textStyles_, HandleOf(id));
}

bool Database::SetCurrentTextStyle(ObjectId style) {
  const TextStyleRecord* record = FindByHandle(textStyles_, HandleOf(style));
  if (record == nullptr || record->erased) return false;
  if (currentTextStyle_ == record->handle) return true;
  ++changes_;
  ++settingChanges_;
  currentTextStyle_ = record->handle;
  return true;
}

// Registered applications --------------------------------------------------------------

ObjectId Database::AppId(std::wstring_view name) const {
  // Writers name an application spelled as it was registered: the plain
  // comparison answers them before the one that folds case.
  for (const AppIdRecord& record : appIds_)
    if (record.name == name || SameTableName(record.name, name)) return IdOf(record.handle);
  return {};
}

RegisterResult Database::RegisterApp(std::wstring_view name) {
  if (!IsValidTableName(name)) return RegisterResult::kInvalidName;
  if (!AppId(name).IsNull()) return RegisterResult::kExists;
  AdoptAppId(AppIdRecord{0, std::wstring(name)});
  return RegisterResult::kAdded;
}

void Database::AdoptAppId(AppIdRecord record) {
  ++changes_;
  record.handle = ClaimHandle(record.handle);
  recordHandles_.insert(record.handle);
  appIds_.push_back(std::move(record));
}

ViewportRecord& Database::AdoptActiveViewport(std::uint64_t handle) {
  ++changes_;
  // Replaces any viewport already held with a new record of default view values.
  viewport_ = std::make_unique<ViewportRecord>();
  viewport_->handle = ClaimHandle(handle);
  recordHandles_.insert(viewport_->handle);
  return *viewport_;
}

ViewportRecord& Database::EnsureActiveViewport() {
  ++changes_;
  if (!viewport_) {
    viewport_ = std::make_unique<ViewportRecord>();
    viewport_->handle = ClaimHandle(0);
    recordHandles_.insert(viewport_->handle);
  }
  return *viewport_;
}

// Entities ---------------------------------------------------------------------------------

Entity& Database::Store(Entity entity) {
  ++changes_;
  // Drawings are made and read in bulk: the heap grows in huge pages.
  host::AdviseHeapGrowth();
  entities_.push_back(std::move(entity));
  Entity& stored = entities_.back();
  // entities_ is a deque, so push_back leaves earlier elements in place and every pointer the
  // index keeps stays valid.
  byHandle_.Add(stored.handle, &stored);
  return stored;
}

ObjectId Database::Append(EntityData data, ObjectId space) {
  ++changes_;
  // A polyline is handed on with no vertices, so it gets only its end marker.
  if (std::holds_alternative<PolylineData>(data))
    return AppendPolyline(std::get<PolylineData>(std::move(data)), {}, space);
  // A null space means model space; the non-const BlockRecordOf counts a change.
  BlockRecord* owner = BlockRecordOf(space.IsNull() ? ModelSpace() : space);
  if (owner == nullptr || owner->erased) return {};
  Entity entity;
  entity.handle = NewHandle();
  entity.owner = owner->handle;
  entity.layer = currentLayer_;
  entity.data = std::move(data);
  // Only a text whose style is 0 takes the current style; a style already set is kept.
  if (auto* text = std::get_if<TextData>(&entity.data); text && text->style == 0) text->style = currentTextStyle_;
  // order is the entity's index in its owner's list, which NextEntity uses to resume after it.
  entity.order = owner->entities.size();
  owner->entities.push_back(entity.handle);
  return IdOf(Store(std::move(entity)).handle);
}

ObjectId Database::AppendPolyline(PolylineData header, const std::vector<VertexData>& vertices,
                                  ObjectId space) {
  ++changes_;
  BlockRecord* owner = BlockRecordOf(space.IsNull() ? ModelSpace() : space);
  if (owner == nullptr || owner->erased) return {};
  Entity polyline;
  // The polyline's handle is taken first so that vertices can name it as owner. Example: with
  // nextHandle_ 40 and two vertices, the polyline gets 40, the vertices 41 and 42, the end marker
  // 43.
  polyline.handle = NewHandle();
  polyline.owner = owner->handle;
  polyline.layer = currentLayer_;
  // Vertex handles the caller left in the header are dropped; the list is rebuilt from the
  // entities stored below.
  header.vertices.clear();
  for (const VertexData& vertex : vertices) {
    Entity part;
    part.handle = NewHandle();
    part.owner = polyline.handle;
    part.layer = currentLayer_;
    part.data = vertex;
    if (header.flags & kPolyline3d) std::get<VertexData>(part.data).flags |= kVertex3d;
    // Vertices and the end marker are stored but not listed in the block record, so EntitiesIn
    // leaves them out.
    header.vertices.push_back(Store(std::move(part)).handle);
  }
  Entity end;
  end.handle = NewHandle();
  end.owner = polyline.handle;
  end.layer = currentLayer_;
  end.data = SeqEndData{};
  header.seqEnd = Store(std::move(end)).handle;
  polyline.data = std::move(header);
  polyline.order = owner->entities.size();
  owner->entities.push_back(polyline.handle);
  return IdOf(Store(std::move(polyline)).handle);
}

ObjectId Database::AdoptEntity(Entity entity) {
  ++changes_;
  // Unlike ClaimHandle, a taken or 0 handle is refused rather than replaced.
  if (entity.handle == 0 || byHandle_.Has(entity.handle) || recordHandles_.count(entity.handle))
    return {};
  if (entity.handle >= nextHandle_) nextHandle_ = entity.handle + 1;
  // An owner that is not a block record, such as a polyline owning a vertex, gets no list entry,
  // and order stays as read.
  if (BlockRecord* owner = FindByHandle(blocks_, entity.owner)) {
    entity.order = owner->entities.size();
    owner->entities.push_back(entity.handle);
  }
  return IdOf(Store(std::move(entity)).handle);
}

Entity* Database::EntityByHandle(std::uint64_t handle) {
  ++changes_;
  return byHandle_.Find(handle);
}

const Entity* Database::EntityByHandle(std::uint64_t handle) const {
  return byHandle_.Find(handle);
}

Entity* Database::EntityOf(ObjectId id) {
  ++changes_;
  return id.database == serial_ ? EntityByHandle(id.handle) : nullptr;
}
const Entity* Database::EntityOf(ObjectId id) const {
  return id.database == serial_ ? EntityByHandle(id.handle) : nullptr;
}

bool Database::SetLayer(ObjectId entity, std::wstring_view layerName) {
  // The const lookup comes first so that a call which changes nothing leaves changes_ as it is;
  // the counting non-const EntityOf runs only when the layer really differs.
  const Entity* target = std::as_const(*this).EntityOf(entity);
  ObjectId layer = Layer(layerName);
  if (target == nullptr || layer.IsNull()) return false;
  if (target->layer != layer.handle) EntityOf(entity)->layer = layer.handle;
  return true;
}

bool Database::Erase(ObjectId id, bool erase) {
  const Entity* entity = std::as_const(*this).EntityOf(id);
  if (entity == nullptr) return false;
  // The entity and the parts that go with it; only those not yet as asked
  // are written, so that erasing what is erased changes nothing.
  std::vector<std::uint64_t> handles{entity->handle};
  if (const auto* polyline = std::get_if<PolylineData>(&entity->data)) {
    handles.insert(handles.end(), polyline->vertices.begin(), polyline->vertices.end());
    handles.push_back(polyline->seqEnd);
  }
  for (std::uint64_t handle : handles) {
    const Entity* part = std::as_const(*this).EntityByHandle(handle);
    if (part != nullptr && part->erased != erase) EntityByHandle(handle)->erased = erase;
  }
  return true;
}

std::vector<ObjectId> Database::EntitiesIn(ObjectId space) const { return ListedIn(space, false); }

std::vector<ObjectId> Database::AllEntitiesIn(ObjectId space) const { return ListedIn(space, true); }

std::vector<ObjectId> Database::ListedIn(ObjectId space, bool withKept) const {
  std::vector<ObjectId> ids;
  const BlockRecord* record = BlockRecordOf(space);
  if (record == nullptr) return ids;
  ids.reserve(record->entities.size());
  for (std::uint64_t handle : record->entities) {
    const Entity* entity = EntityByHandle(handle);
    // Kept entities have no Entity, so a null lookup is listed only when kept_ registers the
    // handle; erased entities are left out.
    const bool kept = withKept && !entity && kept_ && kept_->entities.count(handle) != 0;
    if ((entity && !entity->erased) || kept) ids.push_back(IdOf(handle));
  }
  return ids;
}

ObjectId Database::NextEntity(ObjectId after) const {
  const BlockRecord* space = nullptr;
  std::size_t from = 0;
  // A null `after` starts at index 0 of model space.
  if (after.IsNull()) {
    space = BlockRecordOf(ModelSpace());
  } else {
    const Entity* entity = EntityOf(after);
    if (entity == nullptr) return {};
    const Entity* main = entity;
    if (const auto* polyline = std::get_if<PolylineData>(&entity->data)) {
      // After a polyline comes its first vertex that is not erased, then its end marker.
      for (std::uint64_t vertex : polyline->vertices) {
        const Entity* part = EntityByHandle(vertex);
        if (part && !part->erased) return IdOf(vertex);
      }
      if (polyline->seqEnd) return IdOf(polyline->seqEnd);
    } else if (entity->Type() == EntityType::kVertex) {
      main = EntityByHandle(entity->owner);
      if (main == nullptr) return {};
      // A vertex's owner is read as a polyline; the walk gives the next vertex that is not erased,
      // else the end marker, and does not leave the polyline from here.
      const auto& parts = std::get<PolylineData>(main->data);
      bool seen = false;
      for (std::uint64_t vertex : parts.vertices) {
        if (seen) {
          const Entity* part = EntityByHandle(vertex);
          if (part && !part->erased) return IdOf(vertex);
        }
        if (vertex == entity->handle) seen = true;
      }
      if (parts.seqEnd) return IdOf(parts.seqEnd);
      return {};
    } else if (entity->Type() == EntityType::kSeqEnd) {
      // After an end marker, the walk resumes after its polyline in that polyline's block.
      main = EntityByHandle(entity->owner);
      if (main == nullptr) return {};
    }
    space = FindByHandle(blocks_, main->owner);
    if (space == nullptr) return {};
    // Example: a main entity with order 3 resumes the scan at index 4 of its space's list.
    from = main->order + 1;
  }
  if (space == nullptr) return {};
  for (std::size_t i = from; i < space->entities.size(); ++i) {
    const Entity* next = EntityByHandle(space->entities[i]);
    if (next && !next->erased) return IdOf(next->handle);
  }
  return {};
}

ObjectId Database::LastEntity() const {
  const BlockRecord* space = BlockRecordOf(ModelSpace());
  if (space == nullptr) return {};
  // The i-- > 0 form counts down from size-1 to 0 and does not run at all on an empty list.
  for (std::size_t i = space->entities.size(); i-- > 0;) {
    const Entity* entity = EntityByHandle(space->entities[i]);
    if (entity && !entity->erased) return IdOf(entity->handle);
  }
  return {};
}

}  // namespace host::db
