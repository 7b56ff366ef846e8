// The index page.
#include "pages/index_page.h"

#include <array>
#include <cstdio>

#include "platform/errors.h"
#include "platform/text.h"

namespace sl::pages {

namespace {

// The result is not escaped. The sentences built from it here stay plain text, and IndexPage
// escapes the reason when it writes it into the page.
std::string Utf8(std::string_view cp437) {
  return Utf8FromCp437(cp437);
}

// Why the realm's name cannot name a file, after "Reich "X" taugt nicht als Dateiname: ".
std::string RealmFaultText(const RealmCheck& check) {
  // Made before the switch because two of the cases quote it. The view covers exactly one
  // character, so no closing null is needed.
  const std::string character = "„" + Utf8(std::string_view(&check.character, 1)) + "“";
  // There is no default: None, and any value without a case, goes on to the general sentence at
  // the end.
  switch (check.fault) {
    case RealmFault::None:
      break;
    case RealmFault::Empty:
      return "es hat keinen Namen";
    case RealmFault::BadCharacter:
      return "das Zeichen " + character + " darf in keinem Dateinamen stehen";
    case RealmFault::Dropped:
      return "das Zeichen " + character + " kann ein Reich nicht haben";
    case RealmFault::BadEnd:
      return "ein Leerzeichen oder Punkt am Ende fiele im Dateinamen weg";
    case RealmFault::DeviceName:
      return "so heißt ein Gerät des Systems";
    case RealmFault::GameFile:
      return "seine Dateien hießen wie " + Utf8(check.other) + " des Spiels";
    case RealmFault::OtherRealm:
      return "seine Dateien hießen wie die des Reichs " + Utf8(check.other);
  }
  return "der Name geht nicht";
}

// Why a map file that is there could not be loaded.
std::string MapFaultText(const StorageResult& r) {
  // The kind of problem is asked first, as it says more than an error number. Only problems
  // without a sentence of their own go on to the second switch.
  switch (r.problem) {
    case FileProblem::EndsEarly:
      return "ist beschädigt: sie endet mitten in einem Objekt";
    case FileProblem::Damaged:
      return "ist beschädigt: ein Text ist länger, als sein Feld fasst";
    case FileProblem::TooDeep:
      return "ist beschädigt: Objekte stecken tiefer ineinander als in jeder Welt";
    case FileProblem::TooLong:
      return "ist beschädigt: sie ist länger als jedes Spiel";
    case FileProblem::OutOfStore:
      return "ist zu groß für den Objektspeicher: SPIELLEITER_STORE_MIB erhöhen";
    case FileProblem::NotAFile:
      return "ist keine Datei";
    default:
      break;
  }
  switch (r.error) {
    case kAccessDenied:
      return "darf nicht gelesen werden";
    case kReadError:
      return "ist nicht lesbar: der Datenträger gibt sie nicht her";
    default:
      return "ist nicht lesbar";
  }
}

}  // namespace

// The cases are tried in order: a name that cannot be a file, then a map file that does not exist,
// then a map file that is there but fails to load. The answer is plain text and can hold quotes
// and parts of names, so it has to be escaped before it goes into a page.
std::string WhyNoPage(const StorageResult& refused) {
  if (refused.problem == FileProblem::BadRealm) {
    return "Reich \"" + Utf8(refused.realmName) +
           "\" taugt nicht als Dateiname: " + RealmFaultText(refused.realm);
  }
  // A realm that has not been shown anything yet has no map file.
  if (refused.problem == FileProblem::Failed && refused.error == kFileNotFound) {
    return "noch keine Karte: im Kopiermodus aufdecken";
  }
  // MapFaultText gives the rest of a sentence, which is why its texts begin with the verb:
  // "Karte", the file, then "ist keine Datei".
  return "Karte " + refused.file + " " + MapFaultText(refused);
}

// Works on bytes, as links require: "ö" is C3 B6 in UTF-8 and becomes %C3%B6, a space becomes %20.
// A slash is encoded too, so the result names one file and not a path. No quote or & is left, so
// it can stand in an attribute without Escaped.
std::string LinkTo(std::string_view utf8) {
  std::string link;
  for (const char c : utf8) {
    // A plain char may be negative for bytes from 0x80 on, and would then print as more than two
    // hexadecimal digits.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      link += c;
    } else {
      std::array<char, 4> hex{};
      std::snprintf(hex.data(), hex.size(), "%%%02X", byte);
      link += hex.data();
    }
  }
  return link;
}

// Compares the whole file name and ignores case, so a realm called "INDEX" is refused as well and
// cannot take the index's file where case does not count. The reason is written only on refusal;
// otherwise it keeps what it held.
std::string RealmPageFile(std::string_view reich, std::string& why) {
  std::string file = std::string(reich) + ".html";
  if (!SameButForCase(file, kIndexFile)) return file;
  why = std::string(kIndexFile) + " ist die Übersicht";
  return {};
}

std::string IndexPage(const std::vector<IndexEntry>& entries, bool statistics, const Date& date) {
  std::string html = PageHead("Die Seiten der Reiche");
  html +=
      "<header>\n<h1>Die Seiten der Reiche</h1>\n<p class=\"untertitel\">Stand: " + DateText(date) +
      "</p>\n</header>\n<p>Jedem Spieler gehen nur die Seite und die Textfassung seines Reichs "
      "zu.</p>\n<ul id=\"reiche\">\n";
  for (const IndexEntry& e : entries) {
    // The same name is written in two ways: LinkTo for the address, Escaped for what is read.
    const std::string realm =
        e.file.empty() ? Escaped(e.reich)
                       : "<a href=\"" + LinkTo(e.file) + "\">" + Escaped(e.reich) + "</a>";
    html += "<li><p>" + realm + " (" + Escaped(e.player) + ")";
    // Asked separately from the page, so a realm without a page can still offer its text copy.
    if (!e.text.empty()) {
      html += " · Text: <a href=\"" + LinkTo(e.text) + "\">" + Escaped(e.text) + "</a>";
    }
    html += "</p>\n";
    if (e.file.empty()) {
      html += "<p>Keine Seite – " + Escaped(e.why) + "</p>";
    } else {
      // The picture is markup and goes in unescaped, so the entry must bring finished SVG.
      html += e.picture;
    }
    html += "</li>\n";
  }
  html += "</ul>\n";
  if (statistics) {
    html += "<p><a href=\"" + std::string(kStatisticsPageFile) +
            "\">Statistik aller Reiche</a> (nur für die Spielleitung)</p>\n";
  }
  return html + PageEnd();
}

}  // namespace sl::pages
