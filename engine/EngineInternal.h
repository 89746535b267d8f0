// Pieces of the engine shared between its source files and its tests; not for other subsystems.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/ContentDirectory.h"
#include "engine/operations.h"
#include "toolkit/core/String.h"

class ScenarioReader;

namespace engine {

// Where a go that runs in a circle (it came back to a line it had read) without reaching a waiting
// command is cut off: lines read since the outermost ReadNextLine call began, and ReadNextLine
// calls active at once (LOGO reading on through SCN, SCROLL / SLID / END letting a demo tick in).
// Either limit ends in the script error report; a straight run meets neither.
// (Fuzzing builds lower the line budget, so a looping input costs milliseconds, not seconds.)
#ifndef TIRU_LINE_BUDGET
#define TIRU_LINE_BUDGET 1'000'000
#endif
constexpr int64_t kLineBudget = TIRU_LINE_BUDGET;
constexpr int kMaxNesting = 64;
// A circle read for longer than this without handling events (lines that sleep: each CHRGCLS
// takes 240 ms) freezes the window: the same script error. The program's clock (timeGetTime),
// virtual in headless runs, so they cut off where a window run would.
constexpr int64_t kReadingTimeLimitMs = 10'000;
// The clock the cut-off reads, in milliseconds; tests put their own in its place.
using MillisecondClock = int64_t (*)();
MillisecondClock& ReadingClock();

// The operations the command rows hand their work to (engine/operations.h), one member per
// operation of TIRU_OPERATIONS. Tests put recorders in their place to see what the dispatcher
// passes on, whatever subsystems are linked.
struct Operations {
#define TIRU_OPERATION_MEMBER(name) decltype(&::name) name;
  TIRU_OPERATIONS(TIRU_OPERATION_MEMBER)
#undef TIRU_OPERATION_MEMBER
};
Operations RealOperations();
Operations& Ops();

// The name of an operation as a template argument, so that each recorder knows whose calls it sees.
template <size_t N>
struct OperationName {
  char text[N];
  constexpr OperationName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

template <typename Sink, OperationName Name, typename... Args>
void RecordCall(Args... args) {
  Sink::Record(Name.text, args...);
}

template <typename Sink, OperationName Name, typename... Args>
constexpr auto RecorderOf(void (*)(Args...)) {
  return &RecordCall<Sink, Name, Args...>;
}

// Operations that perform nothing and hand every call to Sink::Record(name, arguments...): one
// recorder for each operation, so a new operation is recorded without another line here (and one
// whose arguments the sink cannot show does not build).
template <typename Sink>
Operations RecordingOperations() {
  Operations o{};
#define TIRU_OPERATION_RECORDER(name) o.name = RecorderOf<Sink, #name>(o.name);
  TIRU_OPERATIONS(TIRU_OPERATION_RECORDER)
#undef TIRU_OPERATION_RECORDER
  return o;
}

ScenarioReader& ScenarioFile();  // intScnFile
bool InsideCommand();            // a command row is being performed

// "FILE:LINE" of the scenario line being performed (once another file has been opened and none
// of its lines read yet: of the line that opened it); empty before the first line.
core::String CurrentLocation();
// Beside a fatal report: the place and what went wrong, to standard error and the trace ("where").
void ReportWhere(const core::String& what);

// The content directory (strAppPath once start-up has set it), ending in "/".
core::String ContentDir();
// The file's name as it lies on disk (matched without regard to case), or an empty string.
core::String FindContentFile(const core::String& name);

}  // namespace engine
