/*
 * Compares progress texts for fixed counts and seconds, so no clock or terminal is involved, and
 * checks that notes added to a record read back apart from its line.
 */
#include "batch/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "batch/file_record.h"

namespace pexolin::batch {
namespace {

TEST(Progress, SaysDoneRateAndTimeLeft) {
  // With no file done there is no rate to divide by, so the text stops at the counts.
  EXPECT_EQ(Progress::text(0, 2000000, 0.5), "pexolin-batch: 0 of 2,000,000 files");
  EXPECT_EQ(Progress::text(50000, 1000000, 2.0),
            "pexolin-batch: 50,000 of 1,000,000 files, 25,000 files/s, 38 s left");
  // 999,000 files left at 100 a second take 9,990 s, shown in minutes from 60 s on.
  EXPECT_EQ(Progress::text(1000, 1000000, 10.0),
            "pexolin-batch: 1,000 of 1,000,000 files, 100 files/s, 166 min 30 s left");
  EXPECT_EQ(Progress::text(10, 10, 1.0), "pexolin-batch: 10 of 10 files, 10 files/s, 0 s left");
}

// The notes ride behind the line and leave it as it was.
TEST(FileRecord, NotesTravelBehindTheLine) {
  // The line has a tab of its own, which must not pass for the start of the notes.
  FileRecord record{false, "Runtime error 201 at 0001:000C.\tlf-line-ends"};
  addNotes(record, {"Runtime error 201 at 0001:000C.", "lf-line-ends", ""});
  EXPECT_EQ(lineOf(record), "Runtime error 201 at 0001:000C.\tlf-line-ends");
  const FileNotes notes = notesOf(record);
  EXPECT_EQ(notes.stop, "Runtime error 201 at 0001:000C.");
  EXPECT_EQ(notes.stopCause, "lf-line-ends");
  EXPECT_EQ(notes.unrecorded, "");
  const FileRecord bare{true, "7"};
  EXPECT_EQ(lineOf(bare), "7");
  EXPECT_EQ(notesOf(bare).stop, "");
}

}  // namespace
}  // namespace pexolin::batch
