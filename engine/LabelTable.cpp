/*
 * A hash table with linear probing whose slots point into one string of keys laid end to end. Find
 * and Add share Probe, which stops at the key's slot or the first free one. That needs a
 * power-of-two slot count and a free slot, which Clear and Grow maintain.
 */
#include "engine/LabelTable.h"

namespace {
constexpr size_t kInitialSlots = 64;
}

// A 10,000-byte file gets 512 slots, as 256 * 32 = 8,192 falls short.
void LabelTable::Clear(int64_t fileBytes) {
  // Room for a label every 64 bytes at half load; denser files grow.
  size_t slots = kInitialSlots;
  while (slots < 1u << 24 && static_cast<int64_t>(slots) * 32 < fileBytes) slots *= 2;
  slots_.assign(slots, Slot{});
  keys_.clear();
  count_ = 0;
}

uint64_t LabelTable::Hash(std::string_view key) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

size_t LabelTable::Probe(std::string_view key, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].after != 0 && !(slots_[i].hash == hash &&
                                   std::string_view(keys_).substr(slots_[i].offset, slots_[i].length) == key))
    i = (i + 1) & mask;
  return i;
}

std::optional<int64_t> LabelTable::Find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[Probe(key, Hash(key))];
  return slot.after != 0 ? std::optional<int64_t>(slot.after) : std::nullopt;
}

void LabelTable::Add(std::string_view key, int64_t after) {
  if (slots_.empty()) Clear();
  // Growing replaces the slots, so it must precede taking the reference below; 64 slots grow once
  // 32 are taken.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = Hash(key);
  Slot& slot = slots_[Probe(key, hash)];
  if (slot.after != 0) return;  // the first label of a name wins
  slot = Slot{hash, keys_.size(), key.size(), after};
  keys_.append(key);
  ++count_;
}

void LabelTable::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.after == 0) continue;
    // Old keys are distinct, so the stored hash and a free slot suffice.
    size_t i = s.hash & mask;
    while (slots_[i].after != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}
