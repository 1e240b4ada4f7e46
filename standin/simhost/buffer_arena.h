// Where a compiled model's per-block buffers live: signals, states, work
// vectors and the input tables, each made once by the compilation and kept
// until the simulation goes. They are carved one after another out of large
// chunks, so that a block's buffers lie beside the next block's in the order
// the compilation made them, without an allocation's header and rounding
// for each. Internal to the stand-in host.
#ifndef ORVANE_STANDIN_SIMHOST_BUFFER_ARENA_H
#define ORVANE_STANDIN_SIMHOST_BUFFER_ARENA_H

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace simhost {

class BufferArena {
 public:
  // Bytes aligned as any buffer's elements need; throws std::bad_alloc as
  // an allocation does. The bytes stay until the arena goes.
  void *take(std::size_t bytes);

 private:
  std::vector<std::unique_ptr<unsigned char[]>> chunks_;
  unsigned char *next_ = nullptr;
  std::size_t left_ = 0;
};

// A buffer of trivially copyable elements in an arena: a vector's reading
// interface, sized once by assign.
template <typename T>
class ArenaBuffer {
  static_assert(std::is_trivially_copyable<T>::value,
                "an arena buffer holds plain elements");

 public:
  void assign(BufferArena &arena, std::size_t count, const T &value) {
    data_ = nullptr;
    size_ = 0;
    if (count == 0) return;
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_alloc();
    T *at = static_cast<T *>(arena.take(count * sizeof(T)));
    for (std::size_t i = 0; i < count; ++i) at[i] = value;
    data_ = at;
    size_ = count;
  }
  void assign(BufferArena &arena, const T *first, const T *last) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    assign(arena, count, T{});
    for (std::size_t i = 0; i < count; ++i) data_[i] = first[i];
  }
  void clear() {
    data_ = nullptr;
    size_ = 0;
  }

  T *data() { return data_; }
  const T *data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T &operator[](std::size_t i) { return data_[i]; }
  const T &operator[](std::size_t i) const { return data_[i]; }
  T *begin() { return data_; }
  T *end() { return data_ + size_; }
  const T *begin() const { return data_; }
  const T *end() const { return data_ + size_; }

 private:
  T *data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace simhost

#endif
