// Benchmark of the exchange reader: files of 80,000 and 1,000,000 pupil lines
// read into the staging table, and a file of 400 MB of line ends (what a
// 400 KB archive can hold) refused. Prints the time of each and the rate.
#include "core/Errors.h"
#include "exchange/ExchangeReader.h"
#include "exchange/StagingTable.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace gibomer;

namespace {

// One pupil line of 73 columns; the number makes every name different.
QByteArray pupilLine(int n)
{
    const QByteArray name = "PRIIMEK" + QByteArray::number(n) + " IME";
    return QByteArray(" 12349") + char('1' + n % 9) + char('A' + n % 4) + "0503995505123" +
           name.leftJustified(20, ' ', true) + "145231229211803453211107123456" + "24" + "\r\n";
}

void readLines(int lines)
{
    QByteArray data;
    data.reserve(qsizetype(lines) * 75);
    for (int i = 0; i < lines; ++i)
        data += pupilLine(i);

    StagingTable staging;
    QElapsedTimer timer;
    timer.start();
    ReadExchangeData(data, staging);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%9d lines (%6.1f MB): %6.2f s, %9.0f lines/s; first record %s, current %s\n", lines,
                data.size() / 1e6, seconds, lines / seconds, qPrintable(staging.at(0).priimek()),
                qPrintable(staging.current().priimek()));
}

void refuseLineEnds(qsizetype bytes)
{
    const QByteArray data(bytes, '\n');
    StagingTable staging;
    QElapsedTimer timer;
    timer.start();
    QString outcome = QStringLiteral("read");
    try {
        ReadExchangeData(data, staging);
    } catch (const AppError& error) {
        outcome = error.message();
    }
    std::printf("%6.0f MB of line ends: %6.2f s: %s\n", bytes / 1e6, timer.nsecsElapsed() / 1e9,
                qPrintable(outcome));
}

} // namespace

int main()
{
    readLines(80'000);
    readLines(int(MaxExchangeLines));
    refuseLineEnds(400'000'000);
    return 0;
}
