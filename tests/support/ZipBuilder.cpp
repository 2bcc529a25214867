#include "support/ZipBuilder.h"

#include <QFile>
#include <QtEndian>

namespace gibomer::test {

namespace {

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// One byte into a running CRC-32 (the form without the final inversion).
quint32 crcStep(quint32 crc, quint8 b)
{
    crc ^= b;
    for (int k = 0; k < 8; ++k)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    return crc;
}

// The traditional PKWARE stream cipher.
class TraditionalCipher
{
public:
    explicit TraditionalCipher(const QByteArray& password)
    {
        for (char c : password)
            update(quint8(c));
    }
    quint8 encrypt(quint8 plain)
    {
        const quint16 t = quint16(m_keys[2] | 2);
        const quint8 cipher = plain ^ quint8((quint32(t) * quint32(t ^ 1)) >> 8);
        update(plain);
        return cipher;
    }

private:
    void update(quint8 b)
    {
        m_keys[0] = crcStep(m_keys[0], b);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = crcStep(m_keys[2], quint8(m_keys[1] >> 24));
    }
    quint32 m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

} // namespace

quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data)
        crc = crcStep(crc, quint8(c));
    return ~crc;
}

ZipBuilder& ZipBuilder::add(const QByteArray& storedName, const QByteArray& content,
                            const QByteArray& password)
{
    Member m{storedName, content, crc32Of(content), quint32(content.size()), !password.isEmpty()};
    if (m.encrypted) {
        TraditionalCipher cipher(password);
        QByteArray header(12, '\x5A');
        header[11] = char(m.crc >> 24); // the check byte: the checksum's high byte
        QByteArray data;
        for (char c : header + content)
            data.append(char(cipher.encrypt(quint8(c))));
        m.data = data;
    }
    m_members.push_back(m);
    return *this;
}

QByteArray ZipBuilder::bytes() const
{
    QByteArray out, directory;
    for (const Member& m : m_members) {
        const quint32 offset = quint32(out.size());
        const quint16 flags = quint16((m.encrypted ? 0x0001 : 0) | 0x0800); // names in UTF-8
        auto common = [&](QByteArray& b) {
            put16(b, 20); // version needed
            put16(b, flags);
            put16(b, 0);    // stored
            put16(b, 0);    // time
            put16(b, 0x21); // date: 1.1.1980
            put32(b, m.crc);
            put32(b, quint32(m.data.size()));
            put32(b, m.size);
            put16(b, quint16(m.name.size()));
            put16(b, 0); // extra field
        };
        put32(out, 0x04034b50);
        common(out);
        out += m.name + m.data;

        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += m.name;
    }
    const quint32 directoryAt = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(m_members.size()));
    put16(out, quint16(m_members.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}

QString ZipBuilder::write(const QString& path) const
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes());
    return path;
}

} // namespace gibomer::test
