// Validation of the compiled network: the checks that fail the build
// (errors) and the findings that are listed (warnings), and the report that
// `tavo-datac --check` prints.
#pragma once

#include <string>

#include "build.h"
#include "network.h"

namespace tavo::datac {

// Runs every check; errors and warnings go to diag. Returns the report text
// (sections for each check, then the counts per company).
std::string CheckNetwork(const Network& network, const BuildInfo& info, Diagnostics* diag);

// The counts the compiler always prints: lines, stations and connecting
// stations in total and per company.
std::string CountsText(const Network& network);

}  // namespace tavo::datac
