// Whole files read or written in one step: the host's own files that a user
// names (key scripts, machine states, the debugger's memory images). A
// refusal comes with its reason as a phrase that follows "cannot read
// NAME: " or "cannot write NAME: ", the system's own words or ours.
#pragma once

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
// nothing, a file without write permission, and an input of this run that
// KeepINPUT named.
bool WriteREPLACING(const std::string& path, const void* bytes, size_t size, std::string& why);

// An open file this run reads and nothing may replace (a ROM image), known
// by its device and inode, so that every name for it counts. It is held
// open for the rest of the run, so that no other file can take its inode.
void KeepINPUT(std::FILE* file);
