#pragma once
// Running part of a test in a child process: for what must not touch the test runner itself
// (a file size limit standing in for a full disk, giving up root to meet read-only files).
#include <functional>
#include <string>
#include <vector>

namespace testutil {

/// Runs fn in a forked child and returns what it returned: "" for success, else what went wrong.
/// A child that throws or dies reports that instead.
std::string inChild(const std::function<std::string()>& fn);

/// In a child: no file may grow past the size the largest of `files` has now (writes beyond it
/// fail as on a full disk).
void limitFileSizeTo(const std::vector<std::string>& files);
/// Undoes limitFileSizeTo: the disk has room again.
void liftFileSizeLimit();

/// In a child running as root: hands `dir` (recursively) to the unprivileged user and becomes
/// that user, so file permissions apply. Does nothing for a non-root runner.
void dropRootFor(const std::string& dir);

/// Empty when a runner that gives up root (dropRootFor) can still reach the test program's build
/// tree and the game's assets; otherwise the first folder on the way that other users may not
/// enter (a checkout under a private home folder, say). Empty for a non-root runner.
std::string closedToUnprivileged();

}  // namespace testutil
