// The results of file operations.
#include "storage/result.h"

#include <utility>

namespace sl {

// The file name stays empty here; a caller that knows it fills it in.
StorageResult Problem(FileProblem problem, int error, std::uint64_t record) {
  StorageResult r;
  r.problem = problem;
  r.error = error;
  r.record = record;
  return r;
}

StorageResult BadNameResult(std::string file) {
  StorageResult r;
  r.problem = FileProblem::BadName;
  r.file = std::move(file);
  return r;
}

StorageResult FromFile(const FileResult& result, std::string file) {
  StorageResult r;
  r.file = std::move(file);
  r.error = result.error;
  // When the operation failed without a refusal, the case None below makes it a plain Failed,
  // explained by the error number.
  if (result.ok()) return r;
  switch (result.refusal) {
    case FileRefusal::NotAFile:
      r.problem = FileProblem::NotAFile;
      r.kind = result.kind;
      break;
    case FileRefusal::ReadOnly:
      r.problem = FileProblem::ReadOnly;
      break;
    case FileRefusal::TooLarge:
      r.problem = FileProblem::TooLong;
      break;
    case FileRefusal::None:
      r.problem = FileProblem::Failed;
      break;
  }
  return r;
}

// On success the result passes through unchanged and the file is still to be put in place by the
// caller. On failure a new result is built, and of the old one only the file name survives.
StorageResult Written(StorageResult result, OutputFile& out, const FileResult& written) {
  if (!written.ok()) {
    DiscardOutputFile(out);
    return FromFile(written, std::move(result.file));
  }
  return result;
}

}  // namespace sl
