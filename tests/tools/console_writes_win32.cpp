// Writes texts to standard output and error as the programs do, cut where a console's writer
// must keep a character until its rest comes: for the console test under Wine. Each line says
// what it tries; the test reads them back from the console and from a pipe.
#include <iostream>
#include <string>

#include "platform/os.h"

namespace {

std::string Many(int count) {
  std::string many;
  for (int i = 0; i < count; ++i) many += "\xC3\xBC";
  return many;
}

}  // namespace

int main() {
  // As the window program starts: started with no standard streams, it reaches its parent's
  // console.
  sl::os::ReachStartingConsole();
  sl::os::PrintUtf8ToTheConsole();
  // A two-byte character cut between two writes, each flushed.
  std::cout << "zwei: f\xC3" << std::flush << "\xBCr alle\n";
  // Byte by byte, every cut there is.
  for (const char c : std::string("eins: \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\n")) std::cout.put(c);
  // A character outside the first plane (a pair in UTF-16), cut after its second byte.
  std::cout << "vier: \xF0\x9F" << std::flush << "\x98\x80.\n";
  // Byte by byte past what is held back before a line end (4096 bytes): a character is cut
  // where the held bytes go out.
  for (const char c : "langes " + Many(3000)) std::cout.put(c);
  std::cout << "\n";
  // More than the console is given in one write (8192 characters), in one piece.
  std::cout << "lang: " << Many(9000) << "\n";
  // Standard error is unbuffered and flushes standard output first: in the order written.
  std::cout << "erst ";
  std::cerr << "S\xC3"
            << "\xBC"
            << "dmark, dann Fehler\n";
  std::cout << "dann wieder aus\n";
  // The last line without its line end still comes out at the end; in a console reached as the
  // parent's, a line end follows it.
  std::cout << "ohne Ende \xC3\xBC";
  return 0;
}
