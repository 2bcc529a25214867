// ZIP archives written byte by byte, for member names and contents that no
// archiving tool writes: "..", backslashes, drive letters, the program's own
// file names. Members are stored uncompressed, optionally with the
// traditional encryption.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace gibomer::test {

class ZipBuilder
{
public:
    // A member under exactly this stored name (UTF-8), encrypted when a
    // password is given.
    ZipBuilder& add(const QByteArray& storedName, const QByteArray& content, const QByteArray& password = {});
    ZipBuilder& add(const QString& storedName, const QByteArray& content, const QByteArray& password = {})
    {
        return add(storedName.toUtf8(), content, password);
    }

    QByteArray bytes() const;
    // Writes the archive; returns the path.
    QString write(const QString& path) const;

private:
    struct Member
    {
        QByteArray name;
        QByteArray data; // as stored: with the encryption header when encrypted
        quint32 crc = 0;
        quint32 size = 0;
        bool encrypted = false;
    };
    std::vector<Member> m_members;
};

quint32 crc32Of(const QByteArray& data);

} // namespace gibomer::test
