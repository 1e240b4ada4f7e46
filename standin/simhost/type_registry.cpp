#include "standin/simhost/type_registry.h"

#include <algorithm>
#include <cstring>

#include "host/builtin_types.h"
#include "standin/simhost/test_seam.h"

namespace simhost {

namespace {

bool Listed(const std::vector<int> &ids, DTypeId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// FNV-1a: names that differ in their last characters, as generated names
// do, spread over the table.
std::uint32_t Hash(const char *name, std::size_t length) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(name[i]);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

DTypeId TypeRegistry::registerName(const char *name) {
  if (name == nullptr) return INVALID_DTYPE_ID;
  const std::size_t length = std::strlen(name);
  const std::uint32_t hash = Hash(name, length);
  std::size_t slot = 0;
  if (faults_ != nullptr) {
    auto forced = faults_->forcedIds.find(name);
    if (forced != faults_->forcedIds.end()) {
      const DTypeId id = forced->second;
      if (id != INVALID_DTYPE_ID) {
        forcedEntry(id).name = name;
        if (lookUp(name, length, hash, &slot) != INVALID_DTYPE_ID)
          keys_[slots_[slot].key - 1].id = id;
        else
          index(name, length, hash, slot, id);
      }
      return id;
    }
  }
  const DTypeId known = lookUp(name, length, hash, &slot);
  if (known != INVALID_DTYPE_ID) return known;
  const DTypeId id = kFirstId + static_cast<DTypeId>(types_.size());
  // An entry the test seam made for this identifier before it was handed
  // out is the one the name takes.
  RegisteredType entry;
  auto early = forced_.find(id);
  if (early != forced_.end()) {
    entry = std::move(early->second);
    forced_.erase(early);
  }
  entry.name.assign(name, length);
  types_.push_back(std::move(entry));
  index(name, length, hash, slot, id);
  return id;
}

const RegisteredType *TypeRegistry::find(DTypeId id) const {
  if (id >= kFirstId && static_cast<std::size_t>(id - kFirstId) < types_.size())
    return &types_[static_cast<std::size_t>(id - kFirstId)];
  auto forced = forced_.find(id);
  return forced != forced_.end() ? &forced->second : nullptr;
}

RegisteredType *TypeRegistry::find(DTypeId id) {
  return const_cast<RegisteredType *>(
      static_cast<const TypeRegistry *>(this)->find(id));
}

RegisteredType &TypeRegistry::forcedEntry(DTypeId id) {
  if (RegisteredType *known = find(id)) return *known;
  return forced_[id];
}

DTypeId TypeRegistry::lookUp(const char *name, std::size_t length,
                             std::uint32_t hash, std::size_t *slot) const {
  if (slots_.empty()) return INVALID_DTYPE_ID;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot &s = slots_[i];
    if (s.key == 0) {
      *slot = i;
      return INVALID_DTYPE_ID;
    }
    if (s.hash != hash) continue;
    const Key &key = keys_[s.key - 1];
    if (key.length == length &&
        names_.compare(key.at, length, name, length) == 0) {
      *slot = i;
      return key.id;
    }
  }
}

void TypeRegistry::index(const char *name, std::size_t length,
                         std::uint32_t hash, std::size_t slot, DTypeId id) {
  keys_.push_back({names_.size(), length, id});
  names_.append(name, length);
  // Kept at most half full, so that a probe ends soon.
  if (2 * keys_.size() > slots_.size()) {
    growIndex();
    const std::size_t mask = slots_.size() - 1;
    slot = hash & mask;
    while (slots_[slot].key != 0) slot = (slot + 1) & mask;
  }
  slots_[slot] = {hash, static_cast<std::uint32_t>(keys_.size())};
}

void TypeRegistry::growIndex() {
  std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot &s : old) {
    if (s.key == 0) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].key != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

bool TypeRegistry::setSize(DTypeId id, int size) {
  RegisteredType *type = find(id);
  if ((faults_ != nullptr && Listed(faults_->refuseSize, id)) ||
      type == nullptr || size <= 0)
    return false;
  type->size = size;
  return true;
}

bool TypeRegistry::setZero(DTypeId id, const void *zero) {
  RegisteredType *type = find(id);
  if ((faults_ != nullptr && Listed(faults_->refuseZero, id)) ||
      type == nullptr || type->size <= 0 || zero == nullptr)
    return false;
  const auto *bytes = static_cast<const unsigned char *>(zero);
  type->zero.assign(bytes, bytes + type->size);
  return true;
}

int TypeRegistry::size(DTypeId id) const {
  if (auto builtin = orvane::types::FindBuiltinType(id)) return builtin->size;
  const RegisteredType *type = find(id);
  return type != nullptr ? type->size : -1;
}

std::string TypeRegistry::name(DTypeId id) const {
  if (auto builtin = orvane::types::FindBuiltinType(id)) return builtin->name;
  if (id == DYNAMICALLY_TYPED) return "dynamic";
  const RegisteredType *type = find(id);
  return type != nullptr ? type->name : "invalid";
}

const void *TypeRegistry::zero(DTypeId id) const {
  if (auto builtin = orvane::types::FindBuiltinType(id)) return builtin->zero;
  const RegisteredType *type = find(id);
  if (type == nullptr || type->zero.empty()) return nullptr;
  return type->zero.data();
}

std::map<int, RegisteredType> TypeRegistry::registered() const {
  std::map<int, RegisteredType> all(forced_);
  for (std::size_t i = 0; i < types_.size(); ++i)
    all.emplace(kFirstId + static_cast<int>(i), types_[i]);
  return all;
}

}  // namespace simhost
