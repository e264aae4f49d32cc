// The CSV form of exported clips: one cell's text from a field by its type, and its quoting.
// Cells of text fields are always quoted; numbers, dates and flags only when they hold a comma
// or a double quote. Binary fields are written as upper-case hexadecimal digits of their bytes.
#pragma once

#include <string>

#include "platform/classlib/field_type.h"

namespace classlib {
class TField;
}

namespace mainwindow {

bool IsCsvTextField(classlib::TFieldType type);
// The field's value as the export writes it, under the process format settings: integers in
// decimal, floats in the general format, "True"/"False", date-times as the short date and the
// long time (the time left out at midnight), blobs in hexadecimal, NULL as "".
std::string CsvFieldText(const classlib::TField& field);
// One cell: CR LF becomes LF; with convert, LF and CR become "\n" and tab "\t"; double quotes
// are doubled; quoted as the rule above says.
std::string CsvQuoteValue(std::string text, bool convertNewlines, classlib::TFieldType type);

}  // namespace mainwindow
