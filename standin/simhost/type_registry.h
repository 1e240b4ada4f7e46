// The data types of a model as the host knows them: the nine built-in ones
// and those its blocks register by name (size and zero value), each with an
// identifier from 9 up, handed out once per name.
#ifndef ORVANE_STANDIN_SIMHOST_TYPE_REGISTRY_H
#define ORVANE_STANDIN_SIMHOST_TYPE_REGISTRY_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/block_record.h"

namespace simhost {

struct TypeRegistryFaults;

struct RegisteredType {
  std::string name;
  int size = -1;  // -1 until the block sets it
  std::vector<unsigned char> zero;
};

class TypeRegistry {
 public:
  // The identifier of the name, registered now when it is new;
  // INVALID_DTYPE_ID for no name.
  DTypeId registerName(const char *name);
  // False when the type is not registered, the size is not positive, or
  // no zero value is given.
  bool setSize(DTypeId id, int size);
  bool setZero(DTypeId id, const void *zero);

  // Bytes of an element of a built-in or registered type; -1 when unknown.
  int size(DTypeId id) const;
  // "double" ... "boolean", "dynamic", a registered type's name, or
  // "invalid".
  std::string name(DTypeId id) const;
  // The zero value of a type, or null when the host has none.
  const void *zero(DTypeId id) const;

  // Every registered type by identifier, made when asked.
  std::map<int, RegisteredType> registered() const;

  // The test seam: registrations refused or answered as told (null: none).
  void setFaults(const TypeRegistryFaults *faults) { faults_ = faults; }

 private:
  static constexpr int kFirstId = 9;
  const RegisteredType *find(DTypeId id) const;
  RegisteredType *find(DTypeId id);
  // The entry of an identifier the test seam gave, made when new.
  RegisteredType &forcedEntry(DTypeId id);
  // The name's identifier in the index, or INVALID_DTYPE_ID; *slot is where
  // the name is or would go.
  DTypeId lookUp(const char *name, std::size_t length, std::uint32_t hash,
                 std::size_t *slot) const;
  void index(const char *name, std::size_t length, std::uint32_t hash,
             std::size_t slot, DTypeId id);
  void growIndex();

  // The handed-out identifiers from kFirstId, by identifier less kFirstId;
  // those the test seam gave elsewhere.
  std::vector<RegisteredType> types_;
  std::map<int, RegisteredType> forced_;
  // Each name once: an open-addressed table of the names' hashes and keys
  // (0: empty), each key's name as a range of one text of every name and
  // its identifier. A registration touches one slot at random; the rest
  // grows at its end.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t key = 0;  // 1 + the key's index
  };
  struct Key {
    std::size_t at = 0;
    std::size_t length = 0;
    DTypeId id = 0;
  };
  std::vector<Slot> slots_;
  std::vector<Key> keys_;
  std::string names_;
  const TypeRegistryFaults *faults_ = nullptr;
};

}  // namespace simhost

#endif
