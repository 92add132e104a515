// Pipe tables: a header row, a separator row of alignments, and body rows.
#include "block.h"
#include "scan.h"

namespace markdown::detail {

namespace {

// A short row gets empty cells up to the column count. A table of many columns over many
// one-cell rows would make that output quadratic in the input, so the empty cells one
// conversion adds are capped; past the cap, short rows keep only the cells they have.
constexpr std::size_t kMaxPaddedTableCells = std::size_t{1} << 17;

bool isUnescapedPipe(std::string_view data, std::size_t i) {
  return data[i] == '|' && !isBackslashEscaped(data, i);
}

}  // namespace

std::size_t tableHeader(parser& p, Buffer& out, std::string_view data,
                        std::vector<std::int64_t>& columns, rowBuffers& scratch) {
  std::size_t lf = data.find('\n');
  if (lf == npos) return 0;
  std::size_t pipes = 0;
  for (std::size_t i = 0; i < lf; ++i) {
    if (isUnescapedPipe(data, i)) ++pipes;
  }
  if (pipes == 0) return 0;
  std::size_t count = pipes + 1;
  if (data[0] == '|') --count;
  if (lf >= 3 && isUnescapedPipe(data, lf - 1)) --count;

  std::string_view headerRow = data.substr(0, lf + 1);
  std::size_t i = lf + 1;
  if (i >= data.size()) return 0;
  std::size_t sepEnd = data.find('\n', i);
  if (sepEnd == npos) return 0;
  if (isUnescapedPipe(data, i)) ++i;
  while (i < sepEnd && data[i] == ' ') ++i;

  columns.assign(count, 0);
  std::size_t col = 0;
  while (col < count && i < sepEnd) {
    std::size_t dashes = 0;
    if (data[i] == ':') {
      ++i;
      columns[col] |= TABLE_ALIGNMENT_LEFT;
      ++dashes;
    }
    while (data[i] == '-') {
      ++i;
      ++dashes;
    }
    if (data[i] == ':') {
      ++i;
      columns[col] |= TABLE_ALIGNMENT_RIGHT;
      ++dashes;
    }
    while (data[i] == ' ') ++i;

    if (dashes < 3) return 0;
    if (isUnescapedPipe(data, i)) {
      ++col;
      ++i;
      while (data[i] == ' ') ++i;
      if (col >= count && data[i] != '\n') return 0;
    } else if (col + 1 < count) {
      return 0;
    } else if (data[i] == '\n') {
      ++col;
    } else {
      return 0;
    }
  }
  if (col != count) return 0;

  tableRow(p, out, headerRow, columns, true, scratch);
  return sepEnd + 1;
}

void tableRow(parser& p, Buffer& out, std::string_view data,
              const std::vector<std::int64_t>& columns, bool header, rowBuffers& scratch) {
  Buffer& row = scratch.row;
  Buffer& cell = scratch.cell;
  row.clear();
  std::size_t lf = data.find('\n');
  if (lf == npos) lf = data.size();
  const std::string_view line = data.substr(0, lf);
  std::size_t i = 0;
  if (!data.empty() && data[0] == '|') ++i;

  std::size_t col = 0;
  for (; col < columns.size() && i < data.size(); ++col) {
    while (i < lf && data[i] == ' ') ++i;
    std::size_t start = i;
    while ((i = line.find('|', i)) != npos && isBackslashEscaped(data, i)) ++i;
    if (i == npos) i = lf;
    std::size_t end = i;
    ++i;
    while (end > start && data[end - 1] == ' ') --end;

    cell.clear();
    p.inlineSpans(cell, data.substr(start, end - start));
    if (header) {
      p.r->TableHeaderCell(row, cell, columns[col]);
    } else {
      p.r->TableCell(row, cell, columns[col]);
    }
  }
  for (; col < columns.size() && p.paddedCells < kMaxPaddedTableCells; ++col) {
    ++p.paddedCells;
    if (header) {
      p.r->TableHeaderCell(row, {}, columns[col]);
    } else {
      p.r->TableCell(row, {}, columns[col]);
    }
  }
  p.r->TableRow(out, row);
}

std::size_t table(parser& p, Buffer& out, std::string_view data) {
  // Most blocks are no table: a first line without any '|' needs no closer look.
  if (std::size_t bar = findEither(data, 0, '|', '\n'); bar == npos || data[bar] != '|') return 0;
  Buffer header;
  std::vector<std::int64_t> columns;
  rowBuffers scratch;
  std::size_t i = tableHeader(p, header, data, columns, scratch);
  if (i == 0) return 0;

  bool rendered = false;
  auto rows = [&](Buffer& body) {
    rendered = true;
    while (i < data.size()) {
      std::size_t lf = data.find('\n', i);
      std::size_t end = lf == npos ? data.size() : lf + 1;
      std::string_view line = data.substr(i, end - i);
      if (line.find('|') == npos) break;
      tableRow(p, body, line, columns, false, scratch);
      i = end;
    }
  };
  p.r->StreamedTable(out, header, rows, columns);
  if (!rendered) {  // the renderer skipped the rows: the table still ends where they end
    Buffer ignored;
    rows(ignored);
  }
  return i;
}

}  // namespace markdown::detail
