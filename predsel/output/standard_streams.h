// Descriptors 0, 1 and 2 stay the standard streams, even when predsel is
// started with one of them closed, and a file-size limit is a failure
// like any other.
#pragma once

namespace predsel {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, before
// anything else opens a file: otherwise the first file opened (an input, or
// an output's temporary file) would take the free number, and the report
// meant for standard output, or a message meant for standard error, would be
// written into it.  /dev/null is opened read-only, so that writing the
// report fails as it would on the closed descriptor ("Bad file descriptor",
// status 1) instead of vanishing, and standard input reads as empty.
void keepStandardDescriptorsTaken();

// A write beyond the file-size limit (ulimit -f) fails with "File too
// large" instead of ending the process by SIGXFSZ without a word: the run
// then says which output it could not write and removes its temporary
// files.  A program started with SIGXFSZ handled keeps its handler.
void failWritesBeyondFileSizeLimit();

}  // namespace predsel
