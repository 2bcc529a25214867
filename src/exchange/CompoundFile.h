// The compound file that holds a legacy .xls: sectors chained through an
// allocation table. Every chain is walked with each sector at most once, and
// a file whose chains loop is told apart before any library reads it.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace gibomer::workbook {

// Little-endian numbers of a binary file; 0 past its end.
inline quint8 u8(const QByteArray& d, qsizetype at)
{
    return at >= 0 && at < d.size() ? quint8(d[at]) : 0;
}
inline quint16 u16(const QByteArray& d, qsizetype at)
{
    if (at < 0 || at + 2 > d.size())
        return 0;
    return quint16(quint8(d[at]) | quint8(d[at + 1]) << 8);
}
inline quint32 u32(const QByteArray& d, qsizetype at)
{
    if (at < 0 || at + 4 > d.size())
        return 0;
    return quint32(u16(d, at)) | quint32(u16(d, at + 2)) << 16;
}

class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray& file);

    // Why the file cannot be read safely (a chain that loops, a count the
    // file cannot hold); empty for a sound file and for one that is not a
    // compound file at all.
    QString problem() const { return m_problem; }

    // The stream of that name at the top level; empty when there is none.
    QByteArray stream(const QString& name) const;

private:
    QByteArray readSector(quint32 sector) const;
    QByteArray readChain(quint32 start, const std::vector<quint32>& table, bool mini, quint32 size = 0) const;
    bool readAllocationTable();
    void checkChains();

    const QByteArray& m_file;
    quint32 m_sectorCount = 0; // whole sectors after the header
    int m_sectorSize = 0;
    int m_miniSize = 0;
    quint32 m_cutoff = 4096;
    std::vector<quint32> m_fat, m_miniFat;
    QByteArray m_directory, m_miniStream;
    QString m_problem;
};

} // namespace gibomer::workbook
