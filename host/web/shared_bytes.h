#pragma once
// A page file's bytes, held by its name and by each descriptor open on it,
// and freed when the last of them lets go (the name may go first, as unlink
// allows). Counted here rather than by std::shared_ptr, whose control block
// brings the C++ run-time's type information into the module: about a KB to
// download.
#include <cstddef>
#include <cstdint>
#include <vector>

class SharedBytes {
 public:
  // Nothing held: a folder's entry, or a closed descriptor.
  SharedBytes(std::nullptr_t = nullptr) {}
  // New, empty bytes held once.
  static SharedBytes New();
  SharedBytes(const SharedBytes& other);
  SharedBytes(SharedBytes&& other) noexcept;
  SharedBytes& operator=(SharedBytes other) noexcept;
  ~SharedBytes();

  // Whether bytes are held.
  explicit operator bool() const { return held_ != nullptr; }
  // The bytes held; only when some are.
  std::vector<uint8_t>& operator*() const;
  std::vector<uint8_t>* operator->() const { return &**this; }

 private:
  struct Held;
  Held* held_ = nullptr;
};
