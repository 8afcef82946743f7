// The lock of a save that writes a book into its own file (where a rename cannot put a new
// file in its place: hard links, a mount point, a sticky directory, no room), so that a
// reader that does not hold the book's lock (find and export while the full-screen program
// has it) never reads a book half written. A save by rename needs none: the reader has the
// old file open, or the new one, each whole.
//
// It is the kernel's lock on the open file (an open file description lock, apart from the
// book lock's flock, and gone with the descriptor): the save holds it to write, a reader to
// read, each after a turnstile that keeps saves in quick succession from shutting a reader
// out. Each side waits for the other only briefly, trying again every few milliseconds.
#pragma once

namespace telvora {

// How long a reader waits for a save in place to end, and a save for readers to finish.
constexpr int kReaderWaitMs = 3000;
constexpr int kSaveWaitMs = 1000;

// Takes the read lock on `fd`, open to be read. 0, or EAGAIN where a save in place still
// holds the file after `wait_ms`, or the error of the lock call.
int LockToRead(int fd, int wait_ms = kReaderWaitMs);

// Takes the write lock on `fd`, open to be written, for a save in place. A reader that still
// holds its lock after `wait_ms` is stopped or stuck: the save goes ahead without the lock
// rather than be given up for it. True where the lock is held.
bool LockToWrite(int fd, int wait_ms = kSaveWaitMs);

}  // namespace telvora
