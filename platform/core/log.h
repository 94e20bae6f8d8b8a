#pragma once
// The debug log: standard error, and a log file once the data folder is known.
#include <string>

namespace gf::Log {

void Info(const std::string& message);
void Warn(const std::string& message);
void Error(const std::string& message);
// Also append every line to this file from now on (empty path: standard error only).
void SetFile(const std::string& path);
// Quiet standard error (tests); the file still receives every line.
void SetQuiet(bool quiet);
// The last lines written, newest last (for tests and the debug overlay).
const std::string& LastLine();
int LineCount();

} // namespace gf::Log
