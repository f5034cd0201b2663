// What a batch prints for one file, as a worker hands it to the parent, and
// what the parent learns of the file beyond its line.
#ifndef PEXOLIN_BATCH_FILE_RECORD_H_
#define PEXOLIN_BATCH_FILE_RECORD_H_

#include <string>
#include <string_view>

namespace pexolin::batch {

struct FileRecord {
  // The file ended normally (with --check: it matched its stored answer).
  bool good = false;
  // What follows the path and the tab on its line, without the LF; then the
  // notes (see below).
  std::string text;
};

// What the parent needs of a file besides its line: for the hint at the end
// and for the answers --record could not write.
struct FileNotes {
  std::string stop;        // the stop message without CR LF; empty on an answer
  std::string stopCause;   // with --warnings: the kind of the warning that explains it
  std::string unrecorded;  // with --record: why the answer file was not written
};

// The notes travel in the record's text behind the line, each after a NUL:
// no line holds one (a path cannot, and neither can an outcome or JSON).
inline void addNotes(FileRecord& record, const FileNotes& notes) {
  for (const std::string* note : {&notes.stop, &notes.stopCause, &notes.unrecorded}) {
    record.text += '\0';
    record.text += *note;
  }
}

// The line of a record, without its notes.
inline std::string_view lineOf(const FileRecord& record) {
  const std::string_view text = record.text;
  return text.substr(0, text.find('\0'));
}

// The notes of a record; empty ones where it has none.
inline FileNotes notesOf(const FileRecord& record) {
  FileNotes notes;
  std::string_view rest = record.text;
  for (std::string* note : {&notes.stop, &notes.stopCause, &notes.unrecorded}) {
    const size_t at = rest.find('\0');
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 1);
    note->assign(rest.substr(0, rest.find('\0')));
  }
  return notes;
}

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_FILE_RECORD_H_
