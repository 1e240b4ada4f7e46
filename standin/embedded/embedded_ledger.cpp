#include "standin/embedded/embedded_ledger.h"

#include <new>

namespace embedded {
namespace detail {

namespace {

// Large first steps: a model's first thousands of items never grow a table.
constexpr std::size_t kFirstSlots = 8192;
constexpr std::size_t kFirstRecords = 4096;

}  // namespace

std::size_t Ledger::home(const void *key) const {
  // The page of the address picks a place at random (Fibonacci hashing: the
  // high bits of the product mix every bit of the page number), the offset
  // within the page a slot near it: what one call allocates lies in a few
  // pages, so its items share a few lines of the table, however large the
  // table has grown.
  const auto bits =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
  const auto page = static_cast<std::size_t>(
      ((bits >> 12) * 0x9E3779B97F4A7C15u) >> shift_);
  const auto within = static_cast<std::size_t>((bits >> 4) & 0xFF);
  return (page + within) & (slots_.size() - 1);
}

std::size_t Ledger::slotOf(const void *key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(key);; i = (i + 1) & mask) {
    if (slots_[i].key == key || slots_[i].key == nullptr) return i;
  }
}

std::uint32_t Ledger::find(const void *key) const {
  if (key == nullptr || slots_.empty()) return kNone;
  const Slot &slot = slots_[slotOf(key)];
  return slot.key == key ? slot.record : kNone;
}

void Ledger::grow() {
  const std::size_t size = slots_.empty() ? kFirstSlots : 2 * slots_.size();
  std::vector<Slot> bigger(size, Slot{nullptr, kNone});
  unsigned shift = 64;
  for (std::size_t s = size; s > 1; s /= 2) --shift;
  slots_.swap(bigger);
  shift_ = shift;
  const std::size_t mask = size - 1;
  for (const Slot &slot : bigger) {
    if (slot.key == nullptr) continue;
    std::size_t i = home(slot.key);
    while (slots_[i].key != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void Ledger::link(std::uint32_t r, Holder holder) {
  Record &record = records_[r];
  List &list = lists_[index(holder)];
  record.holder = holder;
  record.prev = kNone;
  record.next = list.newest;
  if (list.newest != kNone) records_[list.newest].prev = r;
  list.newest = r;
  ++list.count;
  list.bytes += record.bytes;
}

void Ledger::unlink(std::uint32_t r) {
  Record &record = records_[r];
  List &list = lists_[index(record.holder)];
  if (record.prev != kNone)
    records_[record.prev].next = record.next;
  else
    list.newest = record.next;
  if (record.next != kNone) records_[record.next].prev = record.prev;
  --list.count;
  list.bytes -= record.bytes;
}

void Ledger::insert(void *key, Holder holder, std::size_t bytes) {
  // Every step that can throw comes before the first change.
  if (free_ == kNone && records_.size() == records_.capacity()) {
    if (records_.size() >= kNone) throw std::bad_alloc();
    records_.reserve(records_.empty() ? kFirstRecords : 2 * records_.size());
  }
  if (2 * (used_ + 1) > slots_.size()) grow();

  std::uint32_t r = free_;
  if (r != kNone) {
    free_ = records_[r].next;
  } else {
    r = static_cast<std::uint32_t>(records_.size());
    records_.push_back(Record{});
  }
  records_[r].key = key;
  records_[r].bytes = bytes;
  records_[r].owner = nullptr;
  slots_[slotOf(key)] = Slot{key, r};
  ++used_;
  link(r, holder);
}

Holder Ledger::holderOf(const void *key) const {
  return records_[find(key)].holder;
}

bool Ledger::bytesOf(const void *key, std::size_t *bytes) const {
  const std::uint32_t r = find(key);
  if (r == kNone) return false;
  *bytes = records_[r].bytes;
  return true;
}

void Ledger::move(const void *key, Holder holder) {
  const std::uint32_t r = find(key);
  if (records_[r].holder == holder) return;
  unlink(r);
  link(r, holder);
}

void Ledger::erase(const void *key) {
  if (key == nullptr || slots_.empty()) return;
  std::size_t i = slotOf(key);
  if (slots_[i].key != key) return;
  const std::uint32_t r = slots_[i].record;
  unlink(r);
  records_[r].key = nullptr;
  records_[r].next = free_;
  free_ = r;

  // Backward-shift deletion: later slots of the same probe run move up, so
  // lookups need no tombstones.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t j = (i + 1) & mask; slots_[j].key != nullptr;
       j = (j + 1) & mask) {
    const std::size_t k = home(slots_[j].key);
    // The entry at j may fill the hole at i unless its home lies cyclically
    // in (i, j].
    const bool homeBetween = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (!homeBetween) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{nullptr, kNone};
  --used_;
}

void Ledger::setOwner(const void *key, const void *owner) {
  records_[find(key)].owner = owner;
}

void *Ledger::newest(Holder holder) const {
  const std::uint32_t r = lists_[index(holder)].newest;
  return r != kNone ? records_[r].key : nullptr;
}

}  // namespace detail
}  // namespace embedded
