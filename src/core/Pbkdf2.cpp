#include "core/Pbkdf2.h"

#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace gibomer {

QByteArray pbkdf2(QCryptographicHash::Algorithm algorithm, const QByteArray& password, const QByteArray& salt,
                  int iterations, int length)
{
    QByteArray result;
    QMessageAuthenticationCode mac(algorithm, password);
    for (quint32 block = 1; result.size() < length; ++block) {
        char index[4];
        qToBigEndian(block, index);
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        result += t;
    }
    return result.left(length);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = i < a.size() ? quint8(a[i]) : quint8(0);
        const auto y = i < b.size() ? quint8(b[i]) : quint8(0);
        difference |= unsigned(x ^ y);
    }
    return difference == 0;
}

} // namespace gibomer
