// What every fuzz target shares: the toolkit without a display, on the virtual clock, with every
// message box answered OK and the end of the program thrown as forms::ProgramEnded, as in the tests.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// Once, from LLVMFuzzerInitialize: the application object and the services.
void Init(int* argc, char*** argv);

// A private content directory for this process (ends without a separator).
QString ContentDir();
// Writes `bytes` to NAME in the content directory.
void WriteContent(const QString& name, const QByteArray& bytes);

inline QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace fuzzing
