/*
 * Turns a source directory into a data set, first in memory and then on disk. CompileDataSet
 * builds and checks the network and stops before any writer runs when the checks found errors.
 * Otherwise it fills output->files, a map from file name to bytes, and adds the manifest last.
 * WriteDataSet stores those bytes file by file through temporary names, the manifest last.
 * RunCompiler chains the two for the command line and prints diagnostics, the report and the
 * counts.
 */
#include "compiler.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "check.h"
#include "data/manifest.h"
#include "writers.h"

namespace tavo::datac {

namespace {

// Files the rest of the data set needs; written empty when no writer has
// produced them.
constexpr const char* kPlaceholderFiles[] = {"TAVO_SF.DAT", "TAVO_SFI.DAT", "TAVO_JT.DAT", "TAVO_DKK.DAT"};

}  // namespace

bool CompileDataSet(const std::string& sourceDir, Network* network, BuildInfo* info,
                    CompileOutput* output, Diagnostics* diag, std::string* report) {
  *output = CompileOutput{};
  if (!BuildNetwork(sourceDir, network, info, diag)) return false;
  std::string text = CheckNetwork(*network, *info, diag);
  // The report is handed out before the error test, so --check still prints it when a check fails.
  if (report != nullptr) *report = text;
  if (!diag->Ok()) return false;

  // master is passed to WriteStationIndex before its bytes are moved out into TAVO_SD.CSV, so
  // these two steps must keep this order.
  StationMaster master = WriteStationMaster(*network);
  output->files["TAVO_NN.DAT"] = WriteStationIndex(*network, master);
  output->files["TAVO_SD.CSV"] = std::move(master.bytes);
  output->files["TAVO_CD.DAT"] = WriteConnectionKm(*network);
  output->files["TAVO_CS.DAT"] = WriteLineJunctions(*network);

  CompileContext context{sourceDir, network, output, diag};
  // A writer may fail by returning false or only by recording an error; either one stops the
  // compile.
  if (!RunExtraWriters(context) || !diag->Ok()) return false;
  for (const char* name : kPlaceholderFiles) {
    if (!output->files.count(name)) output->files[name] = std::string();
  }
  // Written after the extra writers, which reach output through the context, so rows they add to
  // extraLineExtraRows are included.
  output->files["TAVO_LX.CSV"] = WriteLineExtras(*network, output->extraLineExtraRows);
  // Last: the manifest describes every file written above, whichever
  // writers produced them.
  output->files[kManifestFile] = WriteManifest(output->files);
  return true;
}

bool WriteDataSet(const std::string& outDir, const CompileOutput& output, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error code is not checked here; a directory that could not be made shows up as a write
  // failure of the first file.
  fs::create_directories(outDir, ec);
  // The manifest goes in place last, so that a set left half written by
  // an interrupted run is refused as mixed instead of being used.
  std::vector<std::pair<std::string, const std::string*>> order;
  for (const auto& [name, bytes] : output.files)
    if (name != kManifestFile) order.emplace_back(name, &bytes);
  if (auto m = output.files.find(kManifestFile); m != output.files.end()) order.emplace_back(m->first, &m->second);
  for (const auto& [name, bytesOf] : order) {
    const std::string& bytes = *bytesOf;
    fs::path path = fs::path(outDir) / name;
    fs::path temp = path;
    // Each file is written under a .tmp name and then renamed over the target, so a target is only
    // replaced once all its bytes were written.
    temp += ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        *error = temp.string() + ": cannot be written";
        return false;
      }
    }
    // An existing file of the same name is replaced by the rename.
    fs::rename(temp, path, ec);
    if (ec) {
      *error = path.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

int RunCompiler(const CompilerOptions& options, std::ostream& out, std::ostream& err) {
  Network network;
  BuildInfo info;
  CompileOutput output;
  Diagnostics diag;
  std::string report;
  bool ok = CompileDataSet(options.sourceDir, &network, &info, &output, &diag, &report);
  // With --check the full report and every warning are printed whether or not the compile
  // succeeded; otherwise only the warning count is printed.
  if (options.check) {
    out << "tavo-datac validation report (" << options.sourceDir << ")\n" << report;
    out << "\n== warnings (" << diag.warnings.size() << ")\n";
    for (const std::string& w : diag.warnings) out << "warning: " << w << "\n";
  } else if (!diag.warnings.empty()) {
    out << diag.warnings.size() << " warnings (run with --check to list them)\n";
  }
  for (const std::string& e : diag.errors) err << "error: " << e << "\n";
  if (!ok) {
    // Nothing has been written, because WriteDataSet is only reached on success.
    err << "tavo-datac: " << diag.errors.size() << " errors, nothing written\n";
    return 1;
  }
  std::string error;
  if (!WriteDataSet(options.outDir, output, &error)) {
    err << "tavo-datac: " << error << "\n";
    return 1;
  }
  out << CountsText(network);
  return 0;
}

bool ParseCompilerArguments(int argc, const char* const* argv, CompilerOptions* options,
                            std::string* error) {
  const std::string usage = "usage: tavo-datac --src DIR --out DIR [--check]";
  // Starts at 1 to skip the program name; a flag given twice keeps its last value.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--check") {
      options->check = true;
    } else if ((arg == "--src" || arg == "--out") && i + 1 < argc) {
      (arg == "--src" ? options->sourceDir : options->outDir) = argv[++i];
    } else {
      *error = "unknown or incomplete argument '" + arg + "'\n" + usage;
      return false;
    }
  }
  if (options->sourceDir.empty() || options->outDir.empty()) {
    *error = usage;
    return false;
  }
  return true;
}

}  // namespace tavo::datac
