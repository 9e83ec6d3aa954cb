// Whole files read or written in one step: the host's own files that a user
// names (key scripts, machine states, the debugger's memory images). A
// refusal comes with its reason as a phrase that follows "cannot read
// NAME: " or "cannot write NAME: ", the system's own words or ours.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

// What a whole read may come from: a regular file alone, or also a stream
// read to its end (a FIFO, a terminal, a device), which may wait for a
// writer as a pipe does.
enum class ReadFROM { FILES, STREAMS };

// All of path in bytes, at most limit of them: a longer file or stream is
// refused, so that an endless one cannot exhaust the memory. A directory is
// never read.
bool ReadWHOLE(const std::string& path, size_t limit, ReadFROM from, std::string& bytes, std::string& why);

// Writes size bytes as the whole of path: into a new file in the same
// directory, flushed to the disk, then renamed over path, so that a failed
// write leaves an older file as it was and no reader sees half of one. A
// replaced file keeps its permissions. A symbolic link is followed to the
// regular file it names, which is replaced; the link stays. Refused, with
// nothing written: a directory, a FIFO, a device or a socket, a link to
// nothing, a file without write permission, and a file this run reads or
// writes that KeepINPUT, KeepInputPATH or OpenWRITING named.
bool WriteREPLACING(const std::string& path, const void* bytes, size_t size, std::string& why);

// A file written as the run goes (a trace, a sound file, a recording),
// refused as WriteREPLACING refuses, opened without waiting for a reader,
// then emptied or created: one of this run's outputs, which nothing else
// it writes may be, until CloseWRITING closes it. what names it in the
// refusal of a later write ("the trace"). nullptr, with why, when refused.
std::FILE* OpenWRITING(const std::string& path, const std::string& what, std::string& why);
int CloseWRITING(std::FILE* file);  // std::fclose's result

// An open file this run reads and nothing may replace (a ROM image: what
// says so in the refusal), known by its device and inode, so that every
// name for it counts. It is held open for the rest of the run, so that no
// other file can take its inode. KeepInputPATH does the same for a regular
// file that was read by its name (a script, a program file).
void KeepINPUT(std::FILE* file, const std::string& what);
void KeepInputPATH(const std::string& path, const std::string& what);

// Where a file lies, so that two names of one file compare equal however
// they reach it (links, "..", a second hard link): an existing file by its
// device and inode, links followed; a name not taken yet by the canonical
// path of its directory and the name.
struct FilePLACE {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;
};
bool SamePLACE(const FilePLACE& a, const FilePLACE& b);
bool InputPLACE(const std::string& path, FilePLACE& place);  // false when there is no such file
// What OpenWRITING would write, refused as it would be.
bool OutputPLACE(const std::string& path, FilePLACE& place, std::string& why);
