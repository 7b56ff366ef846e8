// The text files of the data directory.
#include "storage/text_file.h"

#include <utility>

#include "platform/files.h"

namespace sl {

StorageResult WriteTextFile(std::string_view fileName, std::span<const std::string> lines,
                            std::string_view lineEnd) {
  StorageResult result;
  result.file = FindDataFile(fileName);
  OutputFile out;
  FileResult written = CreateOutputFile(out, DataPath(result.file));
  // Each step runs only while written is ok, so the first failure skips all later steps,
  // ReplaceTarget included, and is the one Written reports. With no lines, an empty file is
  // finished and put in place.
  for (const std::string& line : lines) {
    if (written.ok()) written = WriteOutput(out, line.data(), line.size());
    if (written.ok()) written = WriteOutput(out, lineEnd.data(), lineEnd.size());
  }
  if (written.ok()) written = FinishOutputFile(out);
  if (written.ok()) written = ReplaceTarget(out, Keep::Nothing);
  return Written(std::move(result), out, written);
}

}  // namespace sl
