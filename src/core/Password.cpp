#include "core/Password.h"

#include "core/Pbkdf2.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace gibomer {

namespace {
// A literal, so that hashing works during static initialisation too.
constexpr QLatin1StringView HashPrefix("pbkdf2-sha256");
constexpr int Iterations = 60000;
constexpr int HashBytes = 32;

} // namespace

QString upperAsciiLetters(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

QString hashPassword(const QString& plain)
{
    QByteArray salt(16, Qt::Uninitialized);
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray hash =
        pbkdf2(QCryptographicHash::Sha256, upperAsciiLetters(plain).toUtf8(), salt, Iterations, HashBytes);
    return QStringList{QString(HashPrefix), QString::number(Iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool isPasswordHash(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    return parts.size() == 4 && parts[0] == HashPrefix;
}

bool passwordMatches(const QString& stored, const QString& typed)
{
    if (!isPasswordHash(stored))
        return equalInConstantTime(upperAsciiLetters(stored).toUtf8(), upperAsciiLetters(typed).toUtf8());
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = parts[1].toInt();
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // A count far above ours would only stall the start.
    if (iterations <= 0 || iterations > 100 * Iterations || expected.isEmpty())
        return false;
    return equalInConstantTime(
        pbkdf2(QCryptographicHash::Sha256, upperAsciiLetters(typed).toUtf8(), salt, iterations, HashBytes),
        expected);
}

PasswordAttempts::Result PasswordAttempts::submit(const QString& stored, const QString& typed)
{
    ++m_attempts;
    if (passwordMatches(stored, typed))
        return Result::Accepted;
    return m_attempts >= MaxAttempts ? Result::Terminate : Result::TryAgain;
}

} // namespace gibomer
