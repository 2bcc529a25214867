// The exchange text file: one pupil per line in fixed columns, with the
// Slovenian letters in older byte spellings. Read into the staging table.
#pragma once

#include "exchange/StagingTable.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace gibomer {

// Far more pupils than any school measures in a year: a file with more lines
// is refused before it is read, so that a small archive full of line ends
// cannot fill the memory.
inline constexpr qsizetype MaxExchangeLines = 1'000'000;

// The number of lines (records) the reader would make of this text; counting
// stops once it passes stopAfter.
qsizetype exchangeLineCount(const QByteArray& data, qsizetype stopAfter = MaxExchangeLines);
// Why a text of more than MaxExchangeLines lines is refused.
QString tooManyLinesMessage();

// How a file's text was read.
struct ExchangeRead
{
    // The file was UTF-8 (with non-ASCII letters, or with a byte-order mark),
    // as an editor leaves it when it saves it again; it was turned into the
    // 8-bit form the columns are counted in.
    bool fromUtf8 = false;
};

// Empties the staging table and adds one record per line, each in front of
// the current one; the record of the last line stays current. Lines may end
// with CR LF, LF or CR; an end-of-file mark (1A) ends the text. A file that
// cannot be opened or read throws IoError and leaves the table as it was.
ExchangeRead ReadExchangeFile(const QString& path, StagingTable& staging);

// The same for text already in memory. A text of more than MaxExchangeLines
// lines throws AppError and leaves the table as it was.
ExchangeRead ReadExchangeData(const QByteArray& data, StagingTable& staging);

// A text that is UTF-8, with its byte-order mark or with letters outside
// ASCII, in Windows-1250 (a letter the code page lacks becomes '?');
// nullopt for any other text, which is read as it stands.
std::optional<QByteArray> eightBitFromUtf8(const QByteArray& data);

// One line into one record; fields that do not convert stay empty.
void ReadExchangeLine(const QByteArray& line, StagedRecord& record);

} // namespace gibomer
