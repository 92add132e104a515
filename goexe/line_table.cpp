/*
 * Parses a pclntab header once, recording layout version, byte order, quantum, pointer size and
 * sub-table offsets, and proves that the whole function table lies inside the data. Later lookups
 * index the function table through word(), turn entries into addresses, and follow each function's
 * record to its name, file and line tables, checking each read. pcToLine ties these together: a
 * binary search picks the function, then pcValue runs its file and line tables up to the address.
 */
#include "line_table.h"

#include <string>

namespace lorix {

Result<LineTable> LineTable::parse(Bytes data, std::uint64_t textStart) {
  if (data.size() > kMaxSize) {
    return fail("pclntab of " + hexNumber(data.size()) +
                " bytes is larger than any Go executable's (at most 1 GiB is read)");
  }
  LineTable t;
  t.data_ = data;
  t.strings_ = StringTable(data);
  t.textStart_ = textStart;
  if (data.size() < 8) return fail("pclntab too short (" + std::to_string(data.size()) + " bytes)");
  std::uint32_t le = decodeInt<std::uint32_t>(data.data(), std::endian::little);
  std::uint32_t be = decodeInt<std::uint32_t>(data.data(), std::endian::big);
  auto version = [](std::uint32_t m) -> std::optional<Version> {
    switch (m) {
      case 0xfffffffb:
        return Version::V12;
      case 0xfffffffa:
        return Version::V116;
      case 0xfffffff0:
        return Version::V118;
      case 0xfffffff1:
        return Version::V120;
      default:
        return std::nullopt;
    }
  };
  // Little-endian is tried first; a magic that matches in neither order is reported as read
  // little-endian.
  if (auto v = version(le)) {
    t.version_ = *v;
    t.order_ = std::endian::little;
  } else if (auto w = version(be)) {
    t.version_ = *w;
    t.order_ = std::endian::big;
  } else {
    return fail("unknown pclntab magic " + hexNumber(le));
  }
  t.quantum_ = data[6];
  t.ptrsize_ = data[7];
  // Bytes 4 and 5 must be zero, the quantum 1, 2 or 4, and the pointer size 4 or 8; the pointer
  // size sets the width of each header word read next.
  if (data[4] != 0 || data[5] != 0 || (t.quantum_ != 1 && t.quantum_ != 2 && t.quantum_ != 4) ||
      (t.ptrsize_ != 4 && t.ptrsize_ != 8)) {
    return fail("bad pclntab header (quantum " + std::to_string(t.quantum_) + ", pointer size " +
                std::to_string(t.ptrsize_) + ")");
  }

  const unsigned p = t.ptrsize_;
  ByteReader h(data, t.order_, 8);
  t.nfunc_ = h.word(p);
  switch (t.version_) {
    case Version::V12:
      // The Go 1.2 layout has no offset words: the function table starts right after the count,
      // and names and file table are reached through offsets from the start of the whole table.
      t.functabOff_ = 8 + p;
      t.functabWidth_ = p;
      break;
    case Version::V116:
      h.word(p);  // nfiles
      t.funcnameOff_ = h.word(p);
      t.cuOff_ = h.word(p);
      t.filetabOff_ = h.word(p);
      t.pctabOff_ = h.word(p);
      t.functabOff_ = h.word(p);
      t.functabWidth_ = p;
      break;
    case Version::V118:
    case Version::V120:
      h.word(p);  // nfiles
      h.word(p);  // the runtime's text start; the code section's address is used instead
      t.funcnameOff_ = h.word(p);
      t.cuOff_ = h.word(p);
      t.filetabOff_ = h.word(p);
      t.pctabOff_ = h.word(p);
      t.functabOff_ = h.word(p);
      // From Go 1.18 on, function table fields are 4-byte offsets whatever the pointer size.
      t.functabWidth_ = 4;
      break;
  }
  if (!h.ok()) return fail("pclntab header truncated");
  for (std::uint64_t off : {t.funcnameOff_, t.cuOff_, t.filetabOff_, t.pctabOff_}) {
    if (off > data.size())
      return fail("pclntab sub-table offset " + hexNumber(off) + " out of range");
  }

  // nfunc pairs and the end address, then (Go 1.2) the file table offset.
  const std::uint64_t w = t.functabWidth_;
  const std::uint64_t extra = t.version_ == Version::V12 ? 4 : 0;
  // The count is bounded by division before the product is formed, so the product cannot overflow.
  // With w = 4, functabOff 0x40 and 10 functions in a Go 1.18 table, the table needs 21 words,
  // bytes 0x40 to 0x94.
  if (t.functabOff_ > data.size() || t.nfunc_ > (data.size() - t.functabOff_) / (2 * w) ||
      !inRange(t.functabOff_, (2 * t.nfunc_ + 1) * w + extra, data.size())) {
    return fail("pclntab function table with " + std::to_string(t.nfunc_) +
                " functions runs past the end of the table");
  }
  // The limit is in bytes of entry/offset pairs: 2M functions at w = 4 and 1M at w = 8.
  if (t.nfunc_ > kMaxFunctabSize / (2 * w)) {
    return fail("pclntab of " + std::to_string(t.nfunc_) +
                " functions lists more than any Go executable has (at most " +
                std::to_string(kMaxFunctabSize / (2 * w)) + " are read)");
  }
  if (t.version_ == Version::V12) {
    // The dereference relies on the range check above, which counted these 4 extra bytes for Go
    // 1.2.
    t.v12Filetab_ = *readAt<std::uint32_t>(data, t.functabOff_ + (2 * t.nfunc_ + 1) * w, t.order_);
    auto n = readAt<std::uint32_t>(data, t.v12Filetab_, t.order_);
    t.v12Nfiles_ = n ? *n : 0;  // a bad file table only costs the file names
  }
  return t;
}

std::uint64_t LineTable::word(std::uint64_t off) const {
  // Unchecked: callers pass only indexes up to 2 * nfunc_, which parse proved lie inside the data.
  return *readWord(data_, functabOff_ + off * functabWidth_, functabWidth_, order_);
}

std::uint64_t LineTable::entry(std::size_t i) const {
  std::uint64_t e = word(2 * i);
  // Go 1.18 and later store entries as offsets from the text start; the enum's order makes V120
  // match as well.
  return version_ >= Version::V118 ? textStart_ + e : e;
}

std::uint64_t LineTable::end() const {
  std::uint64_t e = word(2 * nfunc_);
  return version_ >= Version::V118 ? textStart_ + e : e;
}

Result<LineTable::Record> LineTable::record(std::size_t i) const {
  if (i >= nfunc_) {
    return fail("function " + std::to_string(i) + " is past the last of " + std::to_string(nfunc_));
  }
  std::uint64_t funcoff = word(2 * i + 1);
  // In Go 1.2 the record offset counts from the table start, later from the function table; off <
  // funcoff catches a sum that wrapped.
  std::uint64_t off = version_ == Version::V12 ? funcoff : functabOff_ + funcoff;
  if (off < funcoff || off > data_.size()) {
    return fail("function " + std::to_string(i) + ": record offset " + hexNumber(funcoff) +
                " is outside the table");
  }
  return Record{off, entry(i)};
}

// A 32-bit field of function i's record `r`, `off` bytes after its entry field.
Result<std::uint32_t> LineTable::field(const Record& r, std::size_t i, unsigned off) const {
  // Fields after the entry field start 4 bytes in from Go 1.18 on; before that, they start after a
  // pointer-sized entry.
  const unsigned entryWidth = version_ >= Version::V118 ? 4 : ptrsize_;
  auto v = readAt<std::uint32_t>(data_, r.off + entryWidth + off, order_);
  if (!v) {
    return fail("function " + std::to_string(i) + ": record at " + hexNumber(r.off) +
                " is cut off by the end of the table");
  }
  return *v;
}

Result<std::string_view> LineTable::name(std::size_t i) const {
  auto r = record(i);
  if (!r) return std::unexpected(r.error());
  auto nameOff = field(*r, i, 0);
  if (!nameOff) return std::unexpected(nameOff.error());
  const std::uint64_t at = (version_ == Version::V12 ? 0 : funcnameOff_) + *nameOff;
  auto name = strings_.at(at);
  if (!name) {
    return fail("function " + std::to_string(i) + ": name at " + hexNumber(at) +
                " is not a NUL-terminated string inside the table");
  }
  return *name;
}

std::vector<GoFunc> LineTable::funcs() const {
  std::vector<GoFunc> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) {
    if (auto n = name(i)) out.push_back({*n, entry(i)});
  }
  return out;
}

std::optional<std::size_t> LineTable::findFunc(std::string_view want) const {
  for (std::size_t i = 0; i < size(); ++i) {
    if (auto n = name(i); n && *n == want) return i;
  }
  return std::nullopt;
}

// Runs the pc-value table at `tableOff` from `entry` and answers the value at `pc`; -1 when
// the table ends first, nothing when it is malformed.
std::optional<std::int64_t> LineTable::pcValue(std::uint64_t tableOff, std::uint64_t entry,
                                               std::uint64_t pc) const {
  if (tableOff >= data_.size()) return std::nullopt;
  std::size_t pos = static_cast<std::size_t>(tableOff);
  std::int64_t value = -1;
  std::uint64_t at = entry;
  bool first = true;
  // Each step consumes at least two bytes, so the loop ends with the table.
  for (;;) {
    auto u = readUvarint(data_, pos, 5);
    if (!u) return std::nullopt;
    // A zero value step ends the table, except as the first step, where a zero delta is legal.
    if (u->value == 0 && !first) return -1;
    auto d = readUvarint(data_, u->next, 5);
    if (!d) return std::nullopt;
    pos = d->next;
    // Odd encodings are negative: 3 gives -2, 4 gives +2. From entry E, a value step of 14 (+7)
    // takes the value from -1 to 6, and a pc step of 0x20 at quantum 4 moves the boundary to E +
    // 0x80, so pc E + 0x40 gets 6.
    std::int64_t delta = (u->value & 1) != 0 ? -static_cast<std::int64_t>(u->value >> 1) - 1
                                             : static_cast<std::int64_t>(u->value >> 1);
    if (__builtin_add_overflow(value, delta, &value)) return std::nullopt;
    if (__builtin_add_overflow(at, d->value * quantum_, &at)) return std::nullopt;
    first = false;
    if (pc < at) return value;
  }
}

std::optional<std::string_view> LineTable::fileName(const Record& r, std::int64_t fno) const {
  if (version_ == Version::V12) {
    // Slot 0 of the Go 1.2 file table holds the file count, so valid numbers run from 1 to below
    // it; an unreadable count allows none.
    if (fno <= 0 || static_cast<std::uint64_t>(fno) >= v12Nfiles_) return std::nullopt;
    auto off =
        readAt<std::uint32_t>(data_, v12Filetab_ + 4 * static_cast<std::uint64_t>(fno), order_);
    if (!off) return std::nullopt;
    return strings_.at(*off);
  }
  if (fno < 0) return std::nullopt;
  // The compilation-unit index is the record field 28 bytes past the entry; index 0 only labels an
  // error that is discarded.
  auto cu = field(r, 0, 28);
  if (!cu) return std::nullopt;
  // cu and fno are below 2^32, so the sum cannot wrap.
  std::uint64_t slot =
      cuOff_ + 4 * (static_cast<std::uint64_t>(*cu) + static_cast<std::uint64_t>(fno));
  auto off = readAt<std::uint32_t>(data_, slot, order_);
  if (!off || *off == 0xffffffff) return std::nullopt;
  return strings_.at(filetabOff_ + *off);
}

Result<SourcePos> LineTable::pcToLine(std::uint64_t pc) const {
  if (nfunc_ == 0 || pc < entry(0) || pc >= end()) {
    return fail("no function covers address " + hexNumber(pc));
  }
  // The last function whose entry is at or below pc.
  std::size_t lo = 0;
  std::size_t hi = size();
  // Assumes entries ascend. Example: entries 0x1000, 0x1100, 0x1200 and pc 0x1150 narrow lo,hi
  // from 0,3 to 1,3 to 1,2, choosing function 1.
  while (hi - lo > 1) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (entry(mid) <= pc) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  SourcePos pos;
  pos.func = lo;
  auto r = record(lo);
  // A broken record still yields the function index, with file and line left unset.
  if (!r) return pos;
  // Go 1.2 pc-value offsets count from the table start, later ones from the pctab sub-table.
  const std::uint64_t base = version_ == Version::V12 ? 0 : pctabOff_;
  // A table offset of 0 means the function has no such table.
  if (auto pcfile = field(*r, lo, 16); pcfile && *pcfile != 0) {
    if (auto fno = pcValue(base + *pcfile, r->entry, pc)) {
      if (auto f = fileName(*r, *fno)) pos.file = *f;
    }
  }
  if (auto pcln = field(*r, lo, 20); pcln && *pcln != 0) {
    if (auto line = pcValue(base + *pcln, r->entry, pc)) pos.line = *line;
  }
  return pos;
}

}  // namespace lorix
