/*
 * Writes text to a POSIX file descriptor that may be closed between writes: the file name outlives
 * the descriptor, so a later write reopens the file by name.
 */
#include "source/framework/TextOutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"

bool TTextOutputFile::Open(const std::string& FileName, bool Append) {
  Close();
  FFileName = FileName;
  FError.clear();
  // O_NONBLOCK makes the open of a FIFO without a reader fail at once
  // (ENXIO); for a regular file it changes nothing.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (Append ? O_APPEND : O_TRUNC);
  // A signal can interrupt the open before it completes; EINTR is therefore tried again and not
  // reported.
  do
    FFd = ::open(NormalizePath(FFileName).c_str(), flags, 0666);
  while (FFd < 0 && errno == EINTR);
  if (FFd >= 0) return true;
  FError = "Cannot open output file " + FFileName;
  if (errno == ENXIO) FError += " (a pipe that nobody reads)";
  return false;
}

bool TTextOutputFile::Write(const std::string& Text, bool EndLine) {
  if (FFd < 0) {
    if (FFileName.empty()) {
      FError = "Cannot write to output file: no file was opened";
      return false;
    }
    // Appending keeps the points written before the close, which truncation would lose.
    if (!Open(FFileName, true)) return false;
  }
  const std::string bytes = EndLine ? Text + "\r\n" : Text;
  // write may accept fewer bytes than offered, so done marks where the next call resumes.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(FFd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      FError = "Cannot write to output file " + FFileName;
      Close();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void TTextOutputFile::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
}
