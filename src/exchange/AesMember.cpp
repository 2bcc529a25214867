#include "exchange/AesMember.h"

#include "core/Pbkdf2.h"

#include <QMessageAuthenticationCode>

namespace gibomer {

bool aesMemberIsAuthentic(const QByteArray& stored, const QByteArray& password, int keyBytes)
{
    constexpr int CheckBytes = 2;
    constexpr int CodeBytes = 10;
    constexpr int Iterations = 1000;
    const int saltBytes = keyBytes / 2;
    if (stored.size() < saltBytes + CheckBytes + CodeBytes)
        return false;
    const QByteArray salt = stored.left(saltBytes);
    const QByteArray keys =
        pbkdf2(QCryptographicHash::Sha1, password, salt, Iterations, 2 * keyBytes + CheckBytes);
    if (!equalInConstantTime(keys.right(CheckBytes), stored.mid(saltBytes, CheckBytes)))
        return false;
    const QByteArray encrypted =
        stored.mid(saltBytes + CheckBytes, stored.size() - saltBytes - CheckBytes - CodeBytes);
    const QByteArray code =
        QMessageAuthenticationCode::hash(encrypted, keys.mid(keyBytes, keyBytes), QCryptographicHash::Sha1)
            .left(CodeBytes);
    return equalInConstantTime(code, stored.right(CodeBytes));
}

} // namespace gibomer
