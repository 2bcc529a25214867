// The upgrade scripts' log of failing statements and the message about them.
#include "core/UpgradeLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace gibomer {

namespace {

// A failure is one line of the log: line ends and tabs inside a statement
// become single spaces.
QString oneLine(const QString& text)
{
    return text.simplified();
}

QString keyOf(const ScriptFailure& f)
{
    return oneLine(f.script) + QLatin1Char('\t') + oneLine(f.statement) + QLatin1Char('\t') +
           oneLine(f.error);
}

QSet<QString> loggedKeys(const QString& logFile)
{
    QSet<QString> keys;
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const int afterTime = line.indexOf(QLatin1Char('\t'));
        if (afterTime >= 0)
            keys.insert(line.mid(afterTime + 1));
    }
    return keys;
}

QList<ScriptFailure> realFailures(const QList<ScriptFailure>& failures)
{
    QList<ScriptFailure> real;
    for (const ScriptFailure& f : failures)
        if (!isAlreadyInPlace(f))
            real << f;
    return real;
}

} // namespace

bool isAlreadyInPlace(const ScriptFailure& failure)
{
    const QString error = failure.error.trimmed();
    return error.startsWith(QLatin1String("duplicate column name"), Qt::CaseInsensitive) ||
           error.endsWith(QLatin1String("already exists"), Qt::CaseInsensitive);
}

QList<ScriptFailure> logScriptFailures(const QString& logFile, const QList<ScriptFailure>& failures)
{
    if (failures.isEmpty())
        return {};
    const QSet<QString> known = loggedKeys(logFile);
    QList<ScriptFailure> untold;
    for (const ScriptFailure& f : realFailures(failures))
        if (!known.contains(keyOf(f)))
            untold << f;

    QDir().mkpath(QFileInfo(logFile).absolutePath());
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return realFailures(failures);
    const QString time = QDateTime::currentDateTime().toString(Qt::ISODate);
    for (const ScriptFailure& f : failures)
        file.write((time + QLatin1Char('\t') + keyOf(f) + QLatin1Char('\n')).toUtf8());
    return untold;
}

QString scriptFailureMessage(const QList<ScriptFailure>& failures, const QString& logFile)
{
    QString text =
        failures.size() == 1
            ? QStringLiteral(
                  "Posodobitev baze ni v celoti uspela: program je preskočil ukaz, ki ga baza ni "
                  "sprejela. Program dela naprej, vendar tisto, kar bi ta ukaz dodal, morda ne deluje.\n")
            : QStringLiteral(
                  "Posodobitev baze ni v celoti uspela: program je preskočil ukaze, ki jih baza ni "
                  "sprejela (%1). Program dela naprej, vendar tisto, kar bi ti ukazi dodali, morda ne "
                  "deluje.\n")
                  .arg(failures.size());
    constexpr int Shown = 5;
    for (int i = 0; i < failures.size() && i < Shown; ++i) {
        const ScriptFailure& f = failures[i];
        QString statement = oneLine(f.statement);
        if (statement.size() > 120)
            statement = statement.left(117) + QStringLiteral("...");
        text += QStringLiteral("\n%1: %2\n   napaka: %3\n").arg(f.script, statement, oneLine(f.error));
    }
    if (failures.size() > Shown)
        text += QStringLiteral("\n... in še %1.\n").arg(failures.size() - Shown);
    text += QStringLiteral("\nVse je zapisano v datoteki %1. To sporočilo se ne bo več prikazalo.")
                .arg(QDir::toNativeSeparators(logFile));
    return text;
}

} // namespace gibomer
