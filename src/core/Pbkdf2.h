// PBKDF2 (RFC 8018) over an HMAC of Qt's hash functions: the start-up
// password's hash and the keys of AES-encrypted archive members.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>

namespace gibomer {

QByteArray pbkdf2(QCryptographicHash::Algorithm algorithm, const QByteArray& password, const QByteArray& salt,
                  int iterations, int length);

// Compares without stopping at the first difference, so that the time taken
// tells nothing about where two secrets differ.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

} // namespace gibomer
