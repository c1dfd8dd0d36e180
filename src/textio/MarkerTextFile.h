// The marker text file: one line per marker, its class letter and the image
// pixel at its centre. Written in a strict form, read in a wider one.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "common/FileWait.h"
#include "common/Progress.h"
#include "model/MarkerTable.h"
#include "textio/MarkerTextReader.h"

namespace punctara {

class SafeFile;

// Writes every marker of `table`, in table order, replacing the file. The
// previous file stays untouched when anything fails. Throws IoError.
void WriteMarkerTextFile(const std::string& path, const MarkerTable& table);
// The same through a file object the caller owns (tests give it failures).
void WriteMarkerTextFile(const std::string& path, const MarkerTable& table, SafeFile& file);
// Writes the given markers, in their order, exactly as for a table holding them.
void WriteMarkerTextFile(const std::string& path, std::span<const Marker> markers, SafeFile& file);

// Where WriteMarkerText puts the file's bytes: returns 0 or an errno.
using MarkerTextOutput = std::function<int(const char* data, std::size_t size)>;
// The bytes of the file for the given markers, handed to `output` in pieces;
// for writers that open the file their own way. Throws IoError with the
// errno `output` returns.
void WriteMarkerText(std::span<const Marker> markers, const MarkerTextOutput& output);

// Reads the file to its end and hands each marker line to `sink`, in file
// order. Throws IoError; the lines before a failure have reached the sink.
// `progress`, if given, hears the bytes read of the file's size (of 0 for a
// file of unknown size, such as a pipe). With FileWait::Refused only a
// regular file is read, and a FIFO or device fails at once with kWouldWait.
void ReadMarkerTextFile(const std::string& path, const MarkerSink& sink, ProgressSink* progress = nullptr,
                        FileWait wait = FileWait::Allowed);
// Reads a marker file the program keeps itself (beside a picture of a folder):
// a symbolic link in its place is not followed (fails with ELOOP's code) and
// anything but a regular file fails at once rather than making the read wait.
void ReadOwnMarkerTextFile(const std::string& path, const MarkerSink& sink);
// Appends one marker per marker line through AddMarker, which clamps the
// centre to the image and applies the table limit.
void ReadMarkerTextFile(const std::string& path, MarkerTable& table, ProgressSink* progress = nullptr,
                        FileWait wait = FileWait::Allowed);

}  // namespace punctara
