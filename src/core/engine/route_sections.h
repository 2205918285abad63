// The route rows (v, nov) and sections (ls, nols) of the current route,
// the expansion of the rows into sections between neighbouring connecting
// stations, and the operating and converted kilometres per company.
//
// All functions work on CurrentRoute(). Every index is checked: an
// operation that would leave the capacity of its array, or that meets a
// code that the tables do not know, changes nothing or leaves a cleared
// result and reports it.
#pragma once

#include <cstdint>
#include <span>

#include "data/data_status.h"
#include "data/types.h"
#include "engine/records.h"

namespace tavo {

// Moves rows index..nov up by one and stores (line, station) at index;
// false (nothing changed) unless 1 <= index <= nov + 1 and nov < 200.
bool InsertRouteRow(int index, LineCode line, ConnectingStationCode station);
// Moves rows index+1..nov down by one and clears the freed row; false
// (nothing changed) unless 1 <= index <= nov.
bool DeleteRouteRow(int index);
// The same two operations on the sections (capacity 500).
bool InsertRouteSection(int index, LineCode line, ConnectingStationCode from, ConnectingStationCode to);
bool DeleteRouteSection(int index);
// from + to of section index (0 for an index outside 1..nols).
int SectionCodeSum(int index);

// Rebuilds rows from sections[1..count]: each run of sections on one line
// becomes a row, left at the `to` of the run's last section; the last row's
// station is 0. Rows 1..old rowCount are cleared first. False (nothing
// changed) when count does not fit `sections` or the rows do not fit `rows`.
bool RowsFromSections(std::span<const SegmentEntry> sections, int count, std::span<RouteRow> rows,
                      std::int16_t& rowCount);

// Appends the sections of `line` from connecting station `from` towards
// `to` (nothing when they are equal). Fails when either is not a connecting
// station of the line or the section list is full.
DataStatus AppendLineSections(LineCode line, ConnectingStationCode from, ConnectingStationCode to);
// Rebuilds ls and nols from v, nov and the two end stations. On failure
// nols is 0.
DataStatus ExpandRouteSections();
// Fills ek and kk (element 0 the JR total without third-sector and BRT
// kilometres). On failure all elements are 0.
DataStatus ComputeCompanyKm();
// Adds the fixed boundary corrections of TAVO_LX.CSV to the company that
// owns the stretch, each at most once per route.
void ApplyBoundaryCorrections();

}  // namespace tavo
