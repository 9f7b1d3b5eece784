#pragma once
// Where the tests find the checkout's files and the build's: where they were built, or,
// where scripts/test copied both for a pass as another account that may not reach them,
// the copies it names in TRINKWELL_TEST_SOURCE_DIR and TRINKWELL_TEST_BINARY_DIR.

#include <QString>

namespace harness {

inline QString sourceDir() {
  const QString copy = qEnvironmentVariable("TRINKWELL_TEST_SOURCE_DIR");
  return copy.isEmpty() ? QStringLiteral(TRINKWELL_SOURCE_DIR) : copy;
}

// A file of the checkout by its path inside it, as "db/schema.sql".
inline QString sourceFile(const QString& relative) { return sourceDir() + u'/' + relative; }

#ifdef TRINKWELL_BINARY_DIR
inline QString binaryDir() {
  const QString copy = qEnvironmentVariable("TRINKWELL_TEST_BINARY_DIR");
  return copy.isEmpty() ? QStringLiteral(TRINKWELL_BINARY_DIR) : copy;
}
#endif

}  // namespace harness
