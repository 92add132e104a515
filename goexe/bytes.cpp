#include "bytes.h"

#include <atomic>
#include <iterator>

namespace lorix {
namespace {
std::atomic<std::uint64_t> searched{0};
}  // namespace

std::uint64_t StringTable::bytesSearched() { return searched.load(std::memory_order_relaxed); }

std::optional<std::string_view> StringTable::at(std::uint64_t off) const {
  const std::uint64_t size = table_.size();
  if (off >= size) return std::nullopt;
  std::uint64_t end = size;
  auto next = runs_.upper_bound(off);  // the first remembered run that starts after off
  if (next != runs_.begin() && off < std::prev(next)->second) {
    end = std::prev(next)->second;  // inside a run searched before
  } else {
    const std::uint64_t limit = next == runs_.end() ? size : next->first;
    const auto* start = table_.data() + off;
    const auto* nul = static_cast<const std::uint8_t*>(
        std::memchr(start, 0, static_cast<std::size_t>(limit - off)));
    searched.fetch_add(nul == nullptr ? limit - off : static_cast<std::uint64_t>(nul - start) + 1,
                       std::memory_order_relaxed);
    if (nul != nullptr) {
      end = off + static_cast<std::uint64_t>(nul - start);
    } else if (next != runs_.end()) {
      // The search ran into a remembered run: its end is ours, and the two become one.
      end = next->second;
      next = runs_.erase(next);
    }
    if (end - off >= kRemember) runs_.emplace_hint(next, off, end);
  }
  if (end >= size) return std::nullopt;
  return asText(table_.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(end - off)));
}

}  // namespace lorix
