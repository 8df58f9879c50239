// Test failures print a QString as its text, not its bytes.
#pragma once
#include <ostream>
#include <string>

#include <QString>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
