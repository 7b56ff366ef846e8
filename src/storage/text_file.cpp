// The text files of the data directory.
#include "storage/text_file.h"

#include <utility>

#include "platform/files.h"
#include "storage/game_folder.h"

namespace sl {

StorageResult WriteTextFile(std::string_view fileName, std::span<const std::string> lines,
                            std::string_view lineEnd) {
  StorageResult result;
  result.file = FindDataFile(fileName);
  OutputFile out;
  if (StorageResult opened = OpenFileToWrite(out, DataPath(result.file), FileRole::Report);
      !opened.ok()) {
    opened.file = result.file;
    return opened;
  }
  FileResult written;
  // After a failed write the remaining lines are passed over without writing, so the first error
  // is kept. The last line gets its line end too: "a" and "b" with a one-byte end make 4 bytes.
  for (const std::string& line : lines) {
    if (written.ok()) written = WriteOutput(out, line.data(), line.size());
    if (written.ok()) written = WriteOutput(out, lineEnd.data(), lineEnd.size());
  }
  if (written.ok()) written = FinishOutputFile(out);
  result = Written(std::move(result), out, written);
  if (!result.ok()) return result;
  // Reached only with a finished file; after a failure Written has discarded it and the old report
  // stays.
  StorageResult placed = PutFileInPlace(out, FileRole::Report);
  placed.file = std::move(result.file);
  return placed;
}

}  // namespace sl
