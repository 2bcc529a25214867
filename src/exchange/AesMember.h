// The authentication of an AES-encrypted archive member, checked by the
// program itself: libzip reports the missing checksum of such members as a
// checksum error even when they are sound, and a damaged member alike.
#pragma once

#include <QByteArray>

namespace gibomer {

// True when the member's stored bytes (salt, password check, encrypted data,
// authentication code, as in the archive) carry the right authentication code
// for this password. keyBytes: 16, 24 or 32 (AES-128, -192, -256).
bool aesMemberIsAuthentic(const QByteArray& stored, const QByteArray& password, int keyBytes);

} // namespace gibomer
