// Tab-separated source tables of the tariff rules in data/src (suburban
// sections, fare zones, special fares, Rule 114 cases).
//
// Format: UTF-8 text, lines ending in LF or CR LF. A line that starts with
// '#' is a comment and a blank line is skipped. The first other line is the
// header: the column names. Every further line is one row; missing trailing
// cells read as empty text. Cells are taken as written (no quoting).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "network.h"

namespace tavo::datac {

struct TsvRow {
  int lineNumber = 0;  // line of the file, from 1
  std::vector<std::string> cells;
};

struct TsvTable {
  std::string fileName;  // for messages, e.g. "special-fares.tsv"
  std::vector<std::string> header;
  std::vector<TsvRow> rows;

  // Column index by name, -1 when the header has no such column.
  int Column(std::string_view name) const;
  // The cell of a row in a named column; empty when absent.
  const std::string& Cell(const TsvRow& row, std::string_view column) const;
  // "file line N" for messages about a row.
  std::string Where(const TsvRow& row) const;
};

// Parses the text of a table. Reports a missing header or a missing
// required column as an error and returns false.
bool ParseTsv(std::string_view text, std::string fileName,
              const std::vector<std::string>& requiredColumns, TsvTable* table,
              Diagnostics* diagnostics);

// Reads the whole text of dir/fileName. A missing file gives false with
// *missing = true and no diagnostic; a file that cannot be read is an error.
bool ReadSourceText(const std::string& dir, const std::string& fileName, std::string* text,
                    bool* missing, Diagnostics* diagnostics);

// Reads dir/fileName. A missing file gives false with *missing = true and
// no diagnostic, so the caller decides what that means.
bool ReadTsvFile(const std::string& dir, const std::string& fileName,
                 const std::vector<std::string>& requiredColumns, TsvTable* table,
                 bool* missing, Diagnostics* diagnostics);

// A whole decimal number (optional leading '-'), without blanks; false for
// anything else or a value outside int.
bool ParseWholeNumber(std::string_view text, int* value);

}  // namespace tavo::datac
