#include "runner/registry_report.h"

#include <cstring>
#include <set>
#include <unordered_map>

#include "registry/data_ref.h"
#include "registry/data_reference_registry.h"
#include "registry/io_definition.h"
#include "standin/simhost/sim_host.h"

namespace simhost {

namespace {

// A field of a registry record: at most size bytes, up to the first NUL.
std::string Bounded(const char *field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

// The block records of a model by address, made once per view, so that
// naming each entry's owner does not walk the blocks.
class Owners {
 public:
  explicit Owners(Model &model) : model_(model) {
    for (auto &block : model.blocks())
      paths_.emplace(block->record(), &block->path());
  }
  std::string pathOf(const void *record) const {
    auto it = paths_.find(record);
    if (it != paths_.end()) return *it->second;
    return record == model_.root() ? model_.name()
                                   : "(not a block of the model)";
  }

 private:
  Model &model_;
  std::unordered_map<const void *, const std::string *> paths_;
};

const char *StorageClassName(int storageClass) {
  switch (storageClass) {
    case STORAGE_CLASS_CONSTANT:
      return "constant";
    case STORAGE_CLASS_VOLATILE:
      return "volatile";
    case STORAGE_CLASS_NONVOLATILE:
      return "nonvolatile";
    default:
      return "invalid";
  }
}

}  // namespace

// What the root record's UserData holds. The walk stops at Count entries
// and at the first entry seen twice, so a damaged list cannot hold it.
RegistryReport DescribeRegistry(Model &model) {
  RegistryReport r;
  const auto *root =
      static_cast<const DataReferenceRoot *>(ssGetUserData(model.root()));
  if (root == nullptr) return r;
  r.present = true;
  if (root->MagicNumber != DATA_REFERENCE_MAGIC_NUMBER) {
    r.foreign = true;
    return r;
  }
  const Owners owners(model);
  std::set<const DataReference *> seen;
  const DataReference *entry = root->First;
  for (uint32_t i = 0; i < root->Count; ++i, entry = entry->Next) {
    if (entry == nullptr || !seen.insert(entry).second) {
      r.damaged = true;
      break;
    }
    EntryReport e;
    e.type = Bounded(entry->Type, sizeof entry->Type);
    e.name = Bounded(entry->Name, sizeof entry->Name);
    if (entry->Data == nullptr) {
      e.fields.emplace_back("data", "none");
    } else if (e.type == IO_DEF_TYPE) {
      const auto *d = static_cast<const IODefinition *>(entry->Data);
      e.fields.emplace_back("owner", owners.pathOf(d->Owner));
      e.fields.emplace_back("resource", Bounded(d->Resource, IO_DEF_TEXT_SIZE));
      e.fields.emplace_back("behavior", Bounded(d->Behavior, IO_DEF_TEXT_SIZE));
      e.fields.emplace_back("shareable", d->Shareable ? "yes" : "no");
      e.fields.emplace_back("vardec", d->UsesVarDec ? "yes" : "no");
    } else if (e.type == DATA_REF_TYPE) {
      const auto *d = static_cast<const DataRef *>(entry->Data);
      e.fields.emplace_back("owner", owners.pathOf(d->Owner));
      e.fields.emplace_back("storage", StorageClassName(d->StorageClass));
      std::string data = "none";
      if (d->Array != nullptr)
        data = std::string(mxGetClassName(d->Array)) + " " +
               std::to_string(mxGetM(d->Array)) + "x" +
               std::to_string(mxGetN(d->Array));
      e.fields.emplace_back("data", data);
    } else if (e.type == "vardec" || e.type == IO_RESOURCE_TYPE) {
      e.fields.emplace_back("owner", owners.pathOf(entry->Data));
    }
    r.entries.push_back(std::move(e));
  }
  if (!r.damaged && entry != nullptr && root->Count == 0) r.damaged = true;
  return r;
}

}  // namespace simhost
