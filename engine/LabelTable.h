// The labels of the open scenario file seen so far: key -> byte position after the first label
// line of that key. Open addressing over one key buffer, so filling it allocates nothing per
// label and emptying it for the next file keeps the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LabelTable {
 public:
  // Empties the table for a file of `fileBytes`, sized for the labels such a file usually holds.
  void Clear(int64_t fileBytes = 0);
  std::optional<int64_t> Find(std::string_view key) const;
  // Keeps the first position given for a key; `after` must be greater than 0.
  void Add(std::string_view key, int64_t after);
  size_t Size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    size_t offset = 0, length = 0;  // of the key in keys_
    int64_t after = 0;              // 0: the slot is free
  };
  static uint64_t Hash(std::string_view key);
  size_t Probe(std::string_view key, uint64_t hash) const;
  void Grow();

  std::vector<Slot> slots_;
  std::string keys_;
  size_t count_ = 0;
};
